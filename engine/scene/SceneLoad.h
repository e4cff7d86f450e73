#pragma once
// Progress of an asynchronous scene load. Loading happens over several frames; `progress` reaches
// 0.9 when only activation is left, and activation waits while activateWhenReady is false.
namespace hc {

class SceneLoad {
  public:
    float progress() const { return progress_; }
    bool done() const { return done_; }
    // True when the load failed (a broken scene file): it never completes.
    bool failed() const { return failed_; }
    bool activateWhenReady = true;

    void SetProgress(float p) { progress_ = p; }
    void Finish() {
        progress_ = 1.0f;
        done_ = true;
    }
    void Fail() { failed_ = true; }

  private:
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
};

}  // namespace hc

#pragma once
// The game's window onto the machine: opening links, sharing text, quitting, the network check
// and the requested screen mode. One object, owned by the World (no singleton), main thread only.
#include "engine/platform/NetworkRoutes.h"

#include <sys/types.h>
#include <functional>
#include <string>
#include <vector>

namespace hc {

struct PlatformOptions {
    // Headless runs only log and record; windowed runs start the system's opener.
    bool headless = true;
    // Program and leading arguments of the opener; the address is appended as one more argument
    // (no shell is involved). Looked up on PATH when it has no '/'.
    std::vector<std::string> openCommand{"xdg-open"};
    RoutePaths routes;
};

// The screen mode the game asked for; the window code applies it.
struct Resolution {
    int width = 960;
    int height = 540;
    bool fullscreen = false;
    bool operator==(const Resolution&) const = default;
};

struct SharedText {
    std::string subject;
    std::string text;
};

class Platform {
  public:
    explicit Platform(PlatformOptions options = {});
    // Reaps openers that have finished; does not wait for running ones.
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Opens a web or store address in the system's handler without blocking the game. Addresses
    // that fail IsOpenableUrl are refused with one warning. Headless: logs "Open URL: <url>".
    // Returns whether the address was accepted (and, windowed, the opener started).
    bool OpenURL(const std::string& url);
    // Addresses accepted by OpenURL, in order.
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    // Shares a text (the share sheet of a phone). Logs "Share: <subject>: <text>", records it
    // and, on a desktop with a window, puts the text on the clipboard.
    void ShareText(const std::string& subject, const std::string& text);
    // Where shared texts go besides the record: the windowed runner sets the clipboard here.
    void SetClipboardWriter(std::function<void(const std::string&)> writer) {
        clipboard_ = std::move(writer);
    }
    const std::vector<SharedText>& sharedTexts() const { return shared_; }

    // Asks the frame loop to end the application after the current frame.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Whether a default route on an up interface exists; reads the route tables of the options,
    // no network traffic.
    bool InternetReachable() const;

    // Requested screen size in pixels and mode; sizes <= 0 are refused with a warning.
    // Default 960 x 540 windowed.
    void SetResolution(int width, int height, bool fullscreen);
    const Resolution& resolution() const { return resolution_; }
    // Requested frames per second; <= 0 means no cap. Default 20.
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int frameRate() const { return targetFrameRate_; }

    // Collects openers that have exited (call now and then, e.g. once a frame); never blocks.
    void ReapChildren();
    // Blocks until every started opener has exited (tests, shutdown scripts).
    void WaitForChildren();
    bool headless() const { return options_.headless; }

  private:
    bool Spawn(const std::string& url);

    PlatformOptions options_;
    std::vector<std::string> openedUrls_;
    std::vector<SharedText> shared_;
    std::function<void(const std::string&)> clipboard_;
    std::vector<pid_t> children_;
    Resolution resolution_;
    int targetFrameRate_ = 20;
    bool quitRequested_ = false;
};

}  // namespace hc

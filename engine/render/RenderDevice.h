#pragma once
// The game window and its OpenGL 3.3 core context (SDL2). Works on a desktop, under Xvfb and with
// SDL's offscreen video driver (SDL_VIDEODRIVER=offscreen, EGL, no X server).
#include "engine/render/PngWriter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace hc {

class RenderDevice {
  public:
    RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;
    ~RenderDevice();

    // Opens the window (pixels) and its GL context; a hidden window when `hidden` (tests, tools).
    // Returns false and sets Error() when SDL or GL is unavailable; safe to call Close() after.
    bool Open(const std::string& title, int width = 960, int height = 540, bool resizable = true,
              bool hidden = false);
    // Destroys the context and window; Open may be called again.
    void Close();
    bool IsOpen() const { return window_ != nullptr; }
    // Why the last Open (or StartDrawThread) failed.
    const std::string& Error() const { return error_; }

    // Handles every pending SDL event (resize, focus, close, F11 / Alt+Enter fullscreen) and hands
    // each one to `handler` (may be empty) afterwards, so the input layer sees them all.
    void PollEvents(const std::function<void(const SDL_Event&)>& handler = {});
    // True once the window was asked to close (or SDL_QUIT arrived).
    bool QuitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }
    // True while the window has lost keyboard focus or is minimised; the game should not step.
    bool Paused() const { return paused_; }

    // Shows the frame, then sleeps so that frames are at least 1 / TargetFrameRate apart.
    void Present();
    // Frames per second Present() caps to; 0 or less: no cap. Default 60.
    void SetTargetFrameRate(int fps) { targetFps_ = fps; }
    int TargetFrameRate() const { return targetFps_; }

    void SetFullscreen(bool on);
    bool Fullscreen() const { return fullscreen_; }
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }

    // Size of the drawable area in pixels (follows resizes).
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The default framebuffer's pixels as they appear on screen (rows top to bottom). Call it
    // after drawing and before Present(), which leaves the back buffer undefined.
    ImageRgba ReadPixels() const;
    // ReadPixels() written as a PNG; false with `error` set when the file cannot be written.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;

    // Name of the GL renderer, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string GlRenderer() const;

    // A thread of its own for the GL work of drawing, so that the game computes its next frame
    // while the driver takes the last picture's triangles (the software driver does its vertex
    // work on the calling thread). While it runs, the GL context moves between that thread and
    // the caller: RunDrawing hands work to it, TakeContext takes the context back once every
    // handed job is done. Same pictures either way, in the same order. False (Error() set, no
    // thread) when the context cannot move over.
    bool StartDrawThread();
    void StopDrawThread();
    bool DrawThreadRunning() const { return draw_ != nullptr; }
    // Runs `job` with the GL context current: queued on the drawing thread while it runs (the
    // caller goes on at once), otherwise here and now.
    void RunDrawing(std::function<void()> job);
    // Waits for the drawing thread to finish what it was handed and makes the GL context
    // current on the calling thread again; nothing to do without the thread.
    void TakeContext() const;
    // Processor time the drawing thread has spent on its jobs so far, seconds (0 without it).
    double DrawThreadSeconds() const;

  private:
    void UpdateSize();
    struct DrawThread;
    mutable std::unique_ptr<DrawThread> draw_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::string error_;
    int width_ = 0, height_ = 0;
    int targetFps_ = 60;
    bool quit_ = false, paused_ = false, fullscreen_ = false, initedVideo_ = false;
    std::uint64_t lastPresent_ = 0;
};

}  // namespace hc

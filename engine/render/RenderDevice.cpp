/*
 * Owns the SDL window and its GL context, paces frames, reads pixels back and can move GL work to
 * a second thread. The context is current on one thread at a time: RunDrawing gives it up and
 * queues a job, and TakeContext queues an empty job that makes the drawing thread release it,
 * waits, and takes it back. Methods that call GL themselves, such as ReadPixels, take the context
 * first. Close stops the thread before it deletes the context and then the window, and Open begins
 * with Close so it can be repeated.
 */
#include "engine/render/RenderDevice.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/render/Gl.h"

namespace hc {

// `lock` guards the queue and the flags; `wake` tells the thread of new work, `done` tells the
// caller that the queue ran dry. busySeconds is atomic because it is read without the lock.
struct RenderDevice::DrawThread {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake, done;
    std::deque<std::function<void()>> jobs;
    bool working = false;  // a job is being run
    bool stop = false;
    bool callerHasContext = true;  // else the drawing thread has it
    std::atomic<double> busySeconds{0};
};

namespace {

double ThreadSeconds() {
    timespec t{};
    // Counts processor time of the calling thread only, so time spent waiting is left out.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

RenderDevice::RenderDevice() = default;

RenderDevice::~RenderDevice() {
    Close();
}

bool RenderDevice::Open(const std::string& title, int width, int height, bool resizable,
                        bool hidden) {
    Close();
    quit_ = paused_ = fullscreen_ = false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("SDL video init failed: ") + SDL_GetError();
        return false;
    }
    // Set at once, so that the Close calls below also undo the video init.
    initedVideo_ = true;
    // Attributes take effect when the window and context are created, so they come first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (hidden) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) {
        error_ = std::string("cannot create window: ") + SDL_GetError();
        Close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error_ = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    SDL_GL_SetSwapInterval(0);  // Present() paces frames itself
    UpdateSize();
    lastPresent_ = SDL_GetPerformanceCounter();
    return true;
}

void RenderDevice::Close() {
    StopDrawThread();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (initedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    initedVideo_ = false;
}

void RenderDevice::UpdateSize() {
    if (!window_) return;
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    if (width_ <= 0 || height_ <= 0) SDL_GetWindowSize(window_, &width_, &height_);
}

void RenderDevice::PollEvents(const std::function<void(const SDL_Event&)>& handler) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        quit_ = true;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        UpdateSize();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        paused_ = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                        paused_ = false;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
                // Key repeats are skipped, or holding F11 would flip the mode back and forth.
                if (!event.key.repeat &&
                    (event.key.keysym.sym == SDLK_F11 ||
                     (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT))))
                    ToggleFullscreen();
                break;
            default:
                break;
        }
        if (handler) handler(event);
    }
}

bool RenderDevice::StartDrawThread() {
    // A second call reports true and keeps the running thread; without a window there is none,
    // since Close stopped it.
    if (!window_ || draw_) return draw_ != nullptr;
    draw_ = std::make_unique<DrawThread>();
    DrawThread& d = *draw_;
    d.thread = std::thread([this, &d] {
        bool hasContext = false;
        std::unique_lock<std::mutex> l(d.lock);
        for (;;) {
            d.wake.wait(l, [&] { return d.stop || !d.jobs.empty(); });
            // Stop is obeyed only once the queue is empty, so jobs handed over earlier still run.
            if (d.jobs.empty()) break;  // stopping, and nothing left to do
            std::function<void()> job = std::move(d.jobs.front());
            d.jobs.pop_front();
            d.working = true;
            // Unlocked while the job runs, so the caller can queue more meanwhile; `working` shows
            // that the popped job is not finished.
            l.unlock();
            const double started = ThreadSeconds();
            // The context is made current with the first job after a release and then kept for the
            // ones that follow.
            if (job && !hasContext) hasContext = SDL_GL_MakeCurrent(window_, context_) == 0;
            if (job) {
                job();
            } else {  // the caller wants the context back
                SDL_GL_MakeCurrent(window_, nullptr);
                hasContext = false;
            }
            d.busySeconds = d.busySeconds + (ThreadSeconds() - started);
            l.lock();
            d.working = false;
            if (d.jobs.empty()) d.done.notify_all();
        }
        if (hasContext) SDL_GL_MakeCurrent(window_, nullptr);
    });
    // The context must really move over; where it cannot, drawing stays on this thread.
    bool moved = false;
    // Writing to the local `moved` from the other thread works because TakeContext waits for the
    // job before it is read.
    RunDrawing([this, &moved] { moved = SDL_GL_GetCurrentContext() == context_; });
    TakeContext();
    if (!moved) {
        StopDrawThread();
        error_ = "the GL context cannot move to a drawing thread";
    }
    return moved;
}

void RenderDevice::StopDrawThread() {
    if (!draw_) return;
    // Takes the context back first, so it is current here when the thread is gone.
    TakeContext();
    {
        std::lock_guard<std::mutex> l(draw_->lock);
        draw_->stop = true;
    }
    draw_->wake.notify_all();
    draw_->thread.join();
    draw_.reset();
}

void RenderDevice::RunDrawing(std::function<void()> job) {
    // An empty job is the sign TakeContext uses to ask for the context, so it must not enter the
    // queue from here.
    if (!job) return;
    if (!draw_) {
        job();
        return;
    }
    DrawThread& d = *draw_;
    std::lock_guard<std::mutex> l(d.lock);
    if (d.callerHasContext) {
        // Released here, so that the drawing thread can make it current.
        SDL_GL_MakeCurrent(window_, nullptr);
        d.callerHasContext = false;
    }
    d.jobs.push_back(std::move(job));
    d.wake.notify_all();
}

void RenderDevice::TakeContext() const {
    if (!draw_) return;
    DrawThread& d = *draw_;
    std::unique_lock<std::mutex> l(d.lock);
    if (d.callerHasContext) return;
    d.jobs.push_back(nullptr);  // the drawing thread lets the context go
    d.wake.notify_all();
    // The queue is already empty while its last job runs, so both conditions are needed.
    d.done.wait(l, [&] { return d.jobs.empty() && !d.working; });
    SDL_GL_MakeCurrent(window_, context_);
    d.callerHasContext = true;
}

double RenderDevice::DrawThreadSeconds() const {
    return draw_ ? draw_->busySeconds.load() : 0.0;
}

void RenderDevice::Present() {
    if (!window_) return;
    // Queued behind the frame's drawing jobs, so the swap comes after them; the pacing below runs
    // on the caller without waiting for it.
    if (draw_)
        RunDrawing([this] { SDL_GL_SwapWindow(window_); });
    else
        SDL_GL_SwapWindow(window_);
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    if (targetFps_ > 0) {
        // At 60 frames per second and a counter of 1,000,000 ticks per second a frame is 16666
        // ticks.
        const std::uint64_t frame = frequency / static_cast<std::uint64_t>(targetFps_);
        const std::uint64_t due = lastPresent_ + frame;
        std::uint64_t now = SDL_GetPerformanceCounter();
        // After this `now` has reached `due`, so the unsigned difference below cannot wrap. A
        // frame that is late by less than one frame keeps `due` as its time, and the next one is
        // shorter to make up.
        if (now < due) {
            // Sleeps in whole milliseconds less one, since SDL_Delay may oversleep, and spins for
            // the rest: 10.4 ms left gives a delay of 9 ms.
            const std::uint64_t waitMs = (due - now) * 1000 / frequency;
            if (waitMs > 1) SDL_Delay(static_cast<Uint32>(waitMs - 1));
            while ((now = SDL_GetPerformanceCounter()) < due) {
            }
        }
        // A long stall (debugger, loading) must not cause a burst of uncapped frames after it.
        lastPresent_ = (now - due > frame) ? now : due;
    } else {
        lastPresent_ = SDL_GetPerformanceCounter();
    }
}

void RenderDevice::SetFullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = on;
    UpdateSize();
}

ImageRgba RenderDevice::ReadPixels() const {
    ImageRgba image;
    if (!window_) return image;
    TakeContext();
    image.width = width_;
    image.height = height_;
    image.pixels.resize(static_cast<std::size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL rows run bottom to top; images run top to bottom.
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    // With 5 rows, 0 swaps with 4 and 1 with 3; the middle row stays.
    for (int y = 0; y < height_ / 2; ++y)
        std::swap_ranges(image.pixels.begin() + y * row, image.pixels.begin() + (y + 1) * row,
                         image.pixels.begin() + (height_ - 1 - y) * row);
    // Alpha left in the framebuffer does not show on screen, so the image is made opaque.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

bool RenderDevice::SavePng(const std::string& path, std::string* error) const {
    if (!window_) {
        if (error) *error = "cannot write PNG '" + path + "': no window is open";
        return false;
    }
    return WritePng(path, ReadPixels(), error);
}

std::string RenderDevice::GlRenderer() const {
    if (!window_) return {};
    TakeContext();
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace hc

/*
 * Passes URLs to an external opener process, records shared text and holds the requested
 * resolution. OpenURL vets the URL, then logs it when headless or starts the opener through Spawn;
 * only requests that get past this are added to openedUrls_. Started pids stay in children_ until
 * ReapChildren or WaitForChildren collects them, which keeps finished openers from lingering as
 * zombies.
 */
#include "engine/platform/Platform.h"

#include "engine/log/Log.h"
#include "engine/platform/UrlPolicy.h"
#include "engine/reflect/TypeBuilder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace hc {

Platform::Platform(PlatformOptions options) : options_(std::move(options)) {}

// Does not block: an opener still running is left to itself. Call WaitForChildren first where its
// end matters.
Platform::~Platform() {
    ReapChildren();
}

bool Platform::OpenURL(const std::string& url) {
    std::string why;
    // Checked before the headless branch, so headless runs refuse the same URLs as real ones.
    if (!IsOpenableUrl(url, &why)) {
        Log::Warning("Refused to open URL \"{}\": {}", ShowInput(url, 200), why);
        return false;
    }
    if (options_.headless) {
        Log::Info("Open URL: {}", url);
    } else if (!Spawn(url)) {
        return false;
    }
    openedUrls_.push_back(url);
    return true;
}

bool Platform::Spawn(const std::string& url) {
    // Collecting here keeps children_ from growing over a long session.
    ReapChildren();
    if (options_.openCommand.empty()) {
        Log::Warning("Cannot open URL {}: no opener configured", url);
        return false;
    }
    // argv points into these strings, so args must stay unchanged until the spawn. The URL is an
    // argument of its own and no shell parses it.
    std::vector<std::string> args = options_.openCommand;
    args.push_back(url);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The opener must not read the game's input; its chatter goes nowhere.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc rather than errno goes to strerror.
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::Warning("Cannot open URL {}: starting {} failed: {}", url, args[0], std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    Log::Info("Open URL: {}", url);
    return true;
}

void Platform::ReapChildren() {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](pid_t pid) {
                                       int status = 0;
                                       pid_t r = waitpid(pid, &status, WNOHANG);
                                       // With WNOHANG a running child yields 0 and is kept; ECHILD
                                       // means there is nothing left to wait for, so the pid is
                                       // dropped.
                                       return r == pid || (r < 0 && errno == ECHILD);
                                   }),
                    children_.end());
}

void Platform::WaitForChildren() {
    for (pid_t pid : children_) {
        int status = 0;
        // A signal can interrupt the wait, so EINTR retries; other errors move on to the next pid.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    children_.clear();
}

void Platform::ShareText(const std::string& subject, const std::string& text) {
    Log::Info("Share: {}: {}", subject, text);
    shared_.push_back({subject, text});
    if (clipboard_) clipboard_(text);
}

bool Platform::InternetReachable() const {
    return hc::InternetReachable(options_.routes);
}

void Platform::SetResolution(int width, int height, bool fullscreen) {
    // A rejected size leaves the previous resolution in place.
    if (width <= 0 || height <= 0) {
        Log::Warning("Ignoring screen resolution {} x {}: sizes must be positive", width, height);
        return;
    }
    resolution_ = {width, height, fullscreen};
}

}  // namespace hc

// gen_clips OUTDIR: writes the game's synthesised sound effects as 16-bit mono WAV files.
#include "tools/gen_clips/ClipSynth.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_clips OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot create the folder (%s)\n", dir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    int failures = 0;
    for (const hc::clips::GeneratedClip& clip : hc::clips::GenerateAll()) {
        const std::string path = (dir / clip.fileName).string();
        std::string error;
        if (!hc::clips::WriteWav16(path, clip.samples, hc::clips::kSampleRate, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++failures;
            continue;
        }
        std::printf("%s  %.2f s%s\n", path.c_str(),
                    double(clip.samples.size()) / hc::clips::kSampleRate,
                    clip.loopable ? "  (loop)" : "");
    }
    return failures ? 1 : 0;
}

// The mixer's signal, checked through MixInto: volume, mute, pan, attenuation, loop, pitch.
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace hc {
namespace {

// A clip holding the same value everywhere, so each output sample is value * gain.
std::shared_ptr<const AudioClip> Constant(int frames, float value = 0.5f) {
    // The clip is mono, and with the default value a voice at full volume gives 0.5 on both
    // channels.
    return AudioClip::FromSamples("dc", std::vector<float>(size_t(frames), value));
}

class Mixer : public ::testing::Test {
  protected:
    // Mixes `frames` stereo frames.
    std::vector<float> Mix(int frames) {
        // The buffer starts with a value no mix can produce, so a sample the mixer fails to write
        // shows up in the checks.
        std::vector<float> out(size_t(frames) * 2, -9.0f);
        mixer.MixInto(out.data(), frames);
        return out;
    }
    // Frames until the output falls silent (both channels 0).
    static int AudibleFrames(const std::vector<float>& out) {
        // Gives the position just after the last frame that is not silent, so a gap in the middle
        // would still be counted as audible.
        int last = 0;
        for (size_t i = 0; i < out.size() / 2; ++i)
            if (out[2 * i] != 0 || out[2 * i + 1] != 0) last = int(i) + 1;
        return last;
    }
    AudioMixer mixer;
};

TEST_F(Mixer, VolumeMuteAndPlacementOfVoices) {
    struct Case {
        const char* name;
        VoiceParams params;
        Vec3 listener;
        Quat listenerRotation;
        float left, right;
    };
    // The distances are fixed at 1 m minimum and 100 m maximum; the expected gains in the table
    // rest on them.
    auto p = [](float volume, float blend, Vec3 position, Rolloff rolloff = Rolloff::Logarithmic,
                bool mute = false) {
        VoiceParams v;
        v.volume = volume;
        v.spatialBlend = blend;
        v.position = position;
        v.minDistance = 1;
        v.maxDistance = 100;
        v.rolloff = rolloff;
        v.mute = mute;
        return v;
    };
    const Quat id = math::kIdentity;
    const Quat turned = math::Euler(0, 180, 0);  // facing -Z: +X is on the left
    // With the clip at 0.5, logarithmic gain is minimum over distance: 5 m gives 0.5 / 5 = 0.1,
    // and past 100 m it stays at 0.5 / 100 = 0.005. Linear gain at 50.5 m is (100 - 50.5) / 99 =
    // 0.5, giving 0.25. Half blend averages the 2D and 3D results: right (0.5 + 0.05) / 2 = 0.275,
    // left (0.5 + 0) / 2 = 0.25.
    const Case cases[] = {
        {"2D full volume", p(1, 0, {50, 0, 0}), {}, id, 0.5f, 0.5f},
        {"2D half volume", p(0.5f, 0, {0, 0, 0}), {}, id, 0.25f, 0.25f},
        {"volume above 1 is clamped", p(3, 0, {0, 0, 0}), {}, id, 0.5f, 0.5f},
        {"muted", p(1, 0, {0, 0, 0}, Rolloff::Logarithmic, true), {}, id, 0, 0},
        {"3D ahead at 5 m, log", p(1, 1, {0, 0, 5}), {}, id, 0.1f, 0.1f},
        {"3D right at 10 m, log", p(1, 1, {10, 0, 0}), {}, id, 0, 0.05f},
        {"3D left at 2 m, log", p(1, 1, {-2, 0, 0}), {}, id, 0.25f, 0},
        {"3D inside min distance", p(1, 1, {0, 0, 0.5f}), {}, id, 0.5f, 0.5f},
        {"3D log past max holds", p(1, 1, {0, 0, 400}), {}, id, 0.005f, 0.005f},
        {"3D linear halfway", p(1, 1, {0, 0, 50.5f}, Rolloff::Linear), {}, id, 0.25f, 0.25f},
        {"3D linear past max", p(1, 1, {0, 0, 150}, Rolloff::Linear), {}, id, 0, 0},
        {"3D relative to the listener", p(1, 1, {10, 0, 5}), {10, 0, 0}, id, 0.1f, 0.1f},
        {"3D turned listener hears +X on the left", p(1, 1, {2, 0, 0}), {}, turned, 0.25f, 0},
        {"half 3D blends", p(1, 0.5f, {10, 0, 0}), {}, id, 0.25f, 0.275f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The voice of the previous case is longer than the 64 frames mixed and would otherwise
        // add to this one.
        mixer.StopAll();
        mixer.SetListener(c.listener, c.listenerRotation);
        mixer.Play(Constant(1000), c.params);
        const std::vector<float> out = Mix(64);
        EXPECT_NEAR(out[0], c.left, 1e-5);
        EXPECT_NEAR(out[1], c.right, 1e-5);
        // Indices 126 and 127 are the last stereo frame, so the level must be right from the first
        // frame and hold through the block.
        EXPECT_NEAR(out[126], c.left, 1e-5);
        EXPECT_NEAR(out[127], c.right, 1e-5);
    }
}

TEST_F(Mixer, VoicesAddUpAndTheSumIsClamped) {
    mixer.Play(Constant(100, 0.25f), {});
    mixer.Play(Constant(100, 0.5f), {});
    EXPECT_NEAR(Mix(1)[0], 0.75f, 1e-6);
    mixer.Play(Constant(100, 0.5f), {});
    EXPECT_EQ(Mix(1)[0], 1.0f);
    mixer.SetMasterVolume(0.5f);
    // The three voices add up to 1.25, and half of that is 0.625. Clamping before the master
    // volume would give 0.5 instead.
    EXPECT_NEAR(Mix(1)[1], 0.625f, 1e-6);
}

TEST_F(Mixer, OneShotsEndAndLoopsRepeat) {
    VoiceParams loop;
    loop.loop = true;
    const VoiceId once = mixer.Play(Constant(100), {});
    std::vector<float> out = Mix(250);
    EXPECT_EQ(AudibleFrames(out), 100);
    // A step of zero lets the mixer deal with finished voices without advancing time.
    mixer.Update(0);
    EXPECT_FALSE(mixer.IsPlaying(once));

    const VoiceId looping = mixer.Play(Constant(100), loop);
    out = Mix(250);
    EXPECT_EQ(AudibleFrames(out), 250);
    mixer.Update(0);
    EXPECT_TRUE(mixer.IsPlaying(looping));
    mixer.Stop(looping);
    // Stop takes effect at once, with no update or mix in between.
    EXPECT_FALSE(mixer.IsPlaying(looping));
    EXPECT_EQ(AudibleFrames(Mix(50)), 0);
}

TEST_F(Mixer, PitchResamplesAndChangesTheDuration) {
    struct Case {
        float pitch;
        int audible;
    };
    // The length is 1000 frames divided by the pitch; a pitch of 20 counts as 10 and leaves 100
    // frames.
    for (const Case& c : {Case{1, 1000}, Case{2, 500}, Case{0.5f, 2000}, Case{20, 100}}) {
        SCOPED_TRACE(c.pitch);
        mixer.StopAll();
        VoiceParams params;
        params.pitch = c.pitch;  // 20 is clamped to 10
        mixer.Play(Constant(1000), params);
        EXPECT_EQ(AudibleFrames(Mix(3000)), c.audible);
    }
    // At pitch 2 every other sample of a ramp is played.
    std::vector<float> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[i] = i / 100.0f;
    VoiceParams fast;
    fast.pitch = 2;
    mixer.Play(AudioClip::FromSamples("ramp", ramp), fast);
    const std::vector<float> out = Mix(10);
    // Output is interleaved, so out[2 * i] is the left channel of frame i. That frame plays source
    // sample 2 * i, which is why both sides happen to use the same index.
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[2 * i], ramp[2 * i], 1e-6) << i;
    // Halfway between samples the value is interpolated.
    mixer.StopAll();
    VoiceParams slow;
    slow.pitch = 0.5f;
    mixer.Play(AudioClip::FromSamples("ramp", ramp), slow);
    // Index 2 is the left channel of the second frame, at source position 0.5: midway between 0
    // and 0.01.
    EXPECT_NEAR(Mix(2)[2], 0.005f, 1e-6);
}

TEST_F(Mixer, StereoClipsKeepTheirChannels) {
    mixer.Play(AudioClip::FromSamples("lr", {0.2f, -0.4f, 0.2f, -0.4f}, 2), {});
    const std::vector<float> out = Mix(3);
    EXPECT_FLOAT_EQ(out[0], 0.2f);
    EXPECT_FLOAT_EQ(out[1], -0.4f);
    // Four samples in two channels are two frames, so the third mixed frame is silent.
    EXPECT_EQ(AudibleFrames(out), 2);
}

TEST_F(Mixer, NewParametersRampInOverOneBlock) {
    const VoiceId id = mixer.Play(Constant(10000), {});
    // This block plays at full volume, so the change below has a level to ramp down from.
    Mix(100);
    VoiceParams quiet;
    quiet.volume = 0;
    mixer.SetParams(id, quiet);
    const std::vector<float> ramp = Mix(100);
    EXPECT_GT(ramp[0], 0.4f);  // no jump at the block start
    // Index 198 is the left channel of the last of the 100 frames: the ramp has reached its target
    // when the block ends.
    EXPECT_NEAR(ramp[198], 0.0f, 1e-6);
    for (int i = 1; i < 100; ++i) EXPECT_LE(ramp[2 * i], ramp[2 * i - 2]);
    EXPECT_EQ(AudibleFrames(Mix(100)), 0);
    mixer.Update(0);
    EXPECT_TRUE(mixer.IsPlaying(id));  // silent is not stopped
}

TEST_F(Mixer, RefusesEmptyClipsAndTooManyVoices) {
    EXPECT_EQ(mixer.Play(nullptr, {}), kNoVoice);
    EXPECT_EQ(mixer.Play(AudioClip::FromSamples("empty", {}), {}), kNoVoice);
    auto clip = Constant(10);
    for (int i = 0; i < AudioMixer::kMaxVoices; ++i) EXPECT_NE(mixer.Play(clip, {}), kNoVoice);
    // With every place taken a new voice is refused; none of the playing ones is dropped to make
    // room.
    EXPECT_EQ(mixer.Play(clip, {}), kNoVoice);
    // 20 frames outlast the 10-frame clip, so all voices reach their end.
    Mix(20);
    mixer.Update(0);  // all ended: room again
    EXPECT_EQ(mixer.voiceCount(), 0);
    EXPECT_NE(mixer.Play(clip, {}), kNoVoice);
}

TEST_F(Mixer, HeadlessKeepsTimeFromTheFrameStep) {
    ASSERT_TRUE(mixer.Open(/*headless=*/true));
    VoiceParams loop;
    loop.loop = true;
    const VoiceId once = mixer.Play(Constant(44100), {});  // 1 s
    const VoiceId looping = mixer.Play(Constant(44100), loop);
    // 19 steps of 0.05 s make 0.95 s, just short of the clip's 1 s. MixInto is not called here;
    // time comes from Update alone.
    for (int frame = 0; frame < 19; ++frame) mixer.Update(0.05f);
    EXPECT_TRUE(mixer.IsPlaying(once));
    mixer.Update(0.05f);
    // The total is now 1.05 s. The extra step keeps rounding in the sum of 0.05 s steps from
    // deciding the result.
    mixer.Update(0.05f);
    EXPECT_FALSE(mixer.IsPlaying(once));
    EXPECT_TRUE(mixer.IsPlaying(looping));
}

TEST(MixerDevice, OpensADeviceOrTheSilentDriver) {
    AudioMixer mixer;
    std::string error;
    ASSERT_TRUE(mixer.Open(false, &error)) << error;
    EXPECT_FALSE(mixer.headless());
    EXPECT_FALSE(mixer.driverName().empty());
    const VoiceId id = mixer.Play(Constant(100), {});
    EXPECT_TRUE(mixer.IsPlaying(id));
    mixer.Close();
    // Closing also ends the voices, so an id handed out earlier no longer counts as playing.
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_FALSE(mixer.isOpen());
}

}  // namespace
}  // namespace hc

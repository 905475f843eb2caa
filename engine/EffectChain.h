#pragma once

#include "engine/InputLevelEnvelope.h"
#include "engine/Lanes.h"
#include "engine/LorenzAttractor.h"
#include "engine/MixOutputStage.h"
#include "engine/OnePoleFilter.h"
#include "engine/ParameterSmoother.h"
#include "engine/StereoDelayLine.h"
#include "engine/TrailDecimation.h"
#include "engine/TrailHistory.h"

#include <array>
#include <limits>
#include <vector>

namespace quillfern
{
/** The signal flow: the attractor's three signals drive five stages in turn (pitch delay,
    filter, flanger, level, pan), then the dry input is mixed back in and the output gain
    applied. The chain owns its block buffers, smoothers and stage state; whoever runs it
    fills the input, calls process() and reads the output.
*/
class EffectChain
{
public:
    /** A modulated stage: which generator signal drives it (0 X, 1 Y, 2 Z; anything else
        is silence) and how far (-1 to 1, smoothed per sample).
    */
    struct StageParameters
    {
        int source = 0;
        float depth = 0.0f;
    };

    /** The mix (0 dry to 1 wet) and the output level in dB; both glide. */
    struct MixOutputParameters
    {
        float mix = 1.0f;
        float outputDecibels = 0.0f;
    };

    /** What one block reads. */
    struct Parameters
    {
        float speed = 1.0f;     // the attractor's speed, tempo sync already applied
        float follow = 0.0f;    // 0 to 1: how far the input's level speeds the attractor up
        float character = 0.5f; // 0 to 1: the attractor's rho, from settling through 28 (0.5) to wild
        float intensity = 1.0f; // 0 to 1, scales every stage's modulation; smoothed
        StageParameters pitch, filter, flanger, level, pan;
        MixOutputParameters mixOutput;
    };

    /** Where the modulation held each stage at the last sample of the last block: its
        source x depth x Intensity, -1 to 1 (0 for a source that is none of X, Y, Z).
    */
    struct LiveAmounts
    {
        float pitch = 0.0f, filter = 0.0f, flanger = 0.0f, level = 0.0f, pan = 0.0f;
    };

    /** Values smoothed per sample: the intensity and the five depths. */
    static constexpr int numSmoothedValues = 6;

    /** Message thread, while no block runs: sets the rate and allocates the block buffers
        for blocks of up to maximumBlockLength samples (at least 1).
    */
    void prepare (double sampleRate, int maximumBlockLength);

    /** The stages fall silent and the smoothers jump to their next targets; the generator
        and the trail run on.
    */
    void reset() noexcept;

    /** Samples a block may hold; 0 before the first prepare(). */
    int maximumBlockLength() const noexcept { return blockLength; }

    /** The dry input, filled before process(); the right channel only with a stereo output. */
    float* inputLeft() noexcept { return buffer (dryLeft); }
    float* inputRight() noexcept { return buffer (dryRight); }

    /** The result of the last process(). */
    const float* outputLeft() noexcept { return buffer (wetLeft); }
    const float* outputRight() noexcept { return buffer (wetRight); }

    /** The generator, for whoever keeps it in time with the transport between blocks. */
    LorenzAttractor& attractor() noexcept { return lorenz; }

    const LiveAmounts& liveAmounts() const noexcept { return live; }

    /** Gives the generator the rho of a Character (0 to 1) when it differs from the last
        one given; process() does it too, this is for placing the generator before a block.
    */
    void setCharacter (float character) noexcept;

    /** Runs numSamples samples (0 to maximumBlockLength()) of input through the chain; the
        first heldSamples of them hold the generator where it is instead of advancing. With
        stereo false only the left path runs. An empty block still completes pending
        smoother snaps. The generator's points go to the trail.
    */
    void process (const Parameters& parameters, int numSamples, int heldSamples, bool stereo, TrailHistory& trail) noexcept;

    /** Clears filter state that overflowed on finite input near the float limit. */
    void clearOverflowedState() noexcept;

private:
    enum BlockBuffer
    {
        dryLeft,
        dryRight,
        wetLeft,
        wetRight,
        delayedLeft,
        delayedRight, // the flanger's delayed copy; the dry input stays for the mix
        modulationX,
        modulationY,
        modulationZ,
        smoothedIntensity,
        smoothedPitchDepth,
        smoothedFilterDepth,
        smoothedFlangerDepth,
        smoothedLevelDepth,
        smoothedPanDepth,
        inputPeaks, // what the input's level follows, per sample
        numBlockBuffers
    };

    static_assert (inputPeaks - smoothedIntensity == numSmoothedValues);

    void processBlock (const Parameters& parameters, int numSamples, int heldSamples, bool stereo, TrailHistory& trail) noexcept;
    void processAvx (const Parameters& parameters, int numSamples, int heldSamples, bool stereo, TrailHistory& trail) noexcept;

    float* buffer (BlockBuffer which) noexcept { return buffers[(size_t) which].data(); }
    float gainFor (float decibels) noexcept;
    InputLevelEnvelope::Follower* startFollowing (float follow, const float* inLeft, const float* inRight, int heldSamples,
                                                  int numSamples) noexcept;
    void updateLiveAmounts (const Parameters& parameters, int numSamples) noexcept;
    bool takeLookahead (float speed, int numSamples) noexcept;

    /** What reads the block's signals after the stages' amounts: the trail and the live amounts. */
    void finishWithSignals (const Parameters& parameters, TrailHistory& trail, float speed, int numSamples) noexcept;

    /** The generator's first chunk of the next block, computed beside this block's last
        filter chunk (which otherwise runs alone) from where the generator stopped, into the
        signals' first samples once this block is done with them. The next block takes it
        only if the generator is still exactly there, with the same constants and Speed and
        no Follow or hold: then it is bit for bit what generate() would give.
    */
    struct Lookahead
    {
        LorenzAttractor from, to; // the generator before and after the chunk
        float speed = 0.0f;
        int length = 0; // 0: nothing computed
    };

    int blockLength = 0;
    std::array<std::vector<float>, numBlockBuffers> buffers;
    std::array<ParameterSmoother, numSmoothedValues> smoothers; // in the order of the smoothed buffers
    LorenzAttractor lorenz;
    Lookahead lookahead;
    StereoDelayLine pitchDelay { 0.02f }, flangerDelay { 0.02f };
    OnePoleFilter lowPass, highPass;
    MixOutputStage mixOutput;
    TrailDecimation trailPoints;
    InputLevelEnvelope inputLevel;
    InputLevelEnvelope::Follower follower {}; // the envelope while a block's generator follows it
    LiveAmounts live;
    float appliedCharacter = std::numeric_limits<float>::quiet_NaN();   // the Character the generator's rho came from
    float outputGainDecibels = std::numeric_limits<float>::quiet_NaN(); // the level outputGain was computed from
    float outputGain = 1.0f;
};
} // namespace quillfern

#include "engine/EffectChain.h"

#include "engine/FilterStage.h"
#include "engine/FlangerStage.h"
#include "engine/Lanes.h"
#include "engine/LevelStage.h"
#include "engine/ModulationRouting.h"
#include "engine/PanStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillfern
{
void EffectChain::prepare (double sampleRate, int maximumBlockLength)
{
    // A block length of 0 or below still gets one sample, so that a block the host sends
    // anyway is processed in pieces that advance.
    blockLength = std::max (1, maximumBlockLength);

    for (auto& block : buffers)
    {
        std::vector<float>().swap (block); // the old set goes before the new one is allocated (`= {}` would keep it)
        block.resize ((size_t) blockLength);
    }

    lorenz.prepare (sampleRate);
    appliedCharacter = std::numeric_limits<float>::quiet_NaN();
    lookahead.length = 0;
    pitchDelay.prepare (sampleRate);
    flangerDelay.prepare (sampleRate);
    lowPass.prepare (sampleRate);
    highPass.prepare (sampleRate);

    for (auto& smoother : smoothers)
        smoother.prepare (sampleRate);

    mixOutput.prepare (sampleRate);
    trailPoints.prepare (sampleRate);
    inputLevel.prepare (sampleRate);
    live = {};
}

void EffectChain::reset() noexcept
{
    lorenz.snapScale();

    for (auto& smoother : smoothers)
        smoother.reset();

    mixOutput.reset();
    pitchDelay.clear();
    flangerDelay.clear();
    lowPass.clear();
    highPass.clear();
    inputLevel.reset();
}

void EffectChain::clearOverflowedState() noexcept
{
    lowPass.clearIfNotFinite();
    highPass.clearIfNotFinite();
}

// A pow per new Character, none per block.
void EffectChain::setCharacter (float character) noexcept
{
    if (! (character == appliedCharacter))
    {
        appliedCharacter = character;
        lorenz.setRho (character::rhoFor (character));
    }
}

float EffectChain::gainFor (float decibels) noexcept
{
    if (! (decibels == outputGainDecibels)) // a pow per block costs more than a short block's audio
    {
        outputGainDecibels = decibels;
        outputGain = (float) std::pow (10.0, (double) decibels / 20.0);
    }

    return outputGain;
}

// Without Follow there is no follower: the generator then takes the block's one step, bit
// for bit the step it takes with Follow never touched. The envelope rests at silence then
// (following the input would cost a sixth of a default block), so a Follow turned up
// starts from silence and reaches the input's level within the attack.
InputLevelEnvelope::Follower* EffectChain::startFollowing (float follow, const float* inLeft, const float* inRight,
                                                           int heldSamples, int numSamples) noexcept
{
    if (! (follow > 0.0f))
    {
        inputLevel.reset();
        return nullptr;
    }

    auto* peaks = buffer (inputPeaks);
    InputLevelEnvelope::findPeaks (inLeft, inRight, peaks, numSamples);
    follower = inputLevel.follower (follow, peaks);

    // The level runs on through the samples the generator holds; it follows the rest in the
    // generator's loop.
    for (int i = 0; i < heldSamples; ++i)
        follower.next();

    return &follower;
}

void EffectChain::updateLiveAmounts (const Parameters& p, int numSamples) noexcept
{
    const auto last = numSamples - 1;
    const auto intensity = smoothers[0].value;

    const auto amount = [&] (const StageParameters& stage, const ParameterSmoother& depth) {
        float source = 0.0f;

        if (stage.source >= 0 && stage.source <= 2)
            source = buffer ((BlockBuffer) (modulationX + stage.source))[last];

        return source * depth.value * intensity;
    };

    live.pitch = amount (p.pitch, smoothers[1]);
    live.filter = amount (p.filter, smoothers[2]);
    live.flanger = amount (p.flanger, smoothers[3]);
    live.level = amount (p.level, smoothers[4]);
    live.pan = amount (p.pan, smoothers[5]);
}

// Bitwise comparisons: the same bits give the same steps, and a NaN or a zero's sign must
// not pass for another value.
bool EffectChain::takeLookahead (float speed, int numSamples) noexcept
{
    const auto length = lookahead.length;
    lookahead.length = 0;

    if (length != numSamples || std::memcmp (&speed, &lookahead.speed, sizeof (speed)) != 0
        || std::memcmp (&lorenz, &lookahead.from, sizeof (LorenzAttractor)) != 0)
        return false;

    lorenz = lookahead.to;
    return true;
}

void EffectChain::process (const Parameters& parameters, int numSamples, int heldSamples, bool stereo, TrailHistory& trail) noexcept
{
#if QUILLFERN_LANES_AVX
    if (lanes::processorHasAvx)
    {
        processAvx (parameters, numSamples, heldSamples, stereo, trail);
        return;
    }
#endif

    processBlock (parameters, numSamples, heldSamples, stereo, trail);
}

#if QUILLFERN_LANES_AVX
QUILLFERN_AVX_COPY void EffectChain::processAvx (const Parameters& parameters, int numSamples, int heldSamples, bool stereo,
                                                 TrailHistory& trail) noexcept
{
    processBlock (parameters, numSamples, heldSamples, stereo, trail);
}
#endif

inline void EffectChain::processBlock (const Parameters& parameters, int numSamples, int heldSamples, bool stereo,
                                       TrailHistory& trail) noexcept
{
    const auto& p = parameters;
    const auto mix = p.mixOutput.mix;
    const auto gain = gainFor (p.mixOutput.outputDecibels);

    // In the order of the smoothed buffers.
    const std::array<float, numSmoothedValues> targets { p.intensity, p.pitch.depth, p.filter.depth,
                                                         p.flanger.depth, p.level.depth, p.pan.depth };
    std::array<ParameterSmoother*, numSmoothedValues> group;
    std::array<float*, numSmoothedValues> smoothed;

    // A value that is not gliding holds one value over the block: it is not filled in, the
    // amounts take it as it is. Its pending snap completes here, even for an empty block.
    std::array<bool, numSmoothedValues> held;
    auto anyGliding = false;

    for (size_t j = 0; j < group.size(); ++j)
    {
        group[j] = &smoothers[j];
        held[j] = ! smoothers[j].isGliding (targets[j]);
        smoothed[j] = held[j] ? nullptr : buffer ((BlockBuffer) (smoothedIntensity + (int) j));
        anyGliding = anyGliding || ! held[j];

        if (held[j])
            smoothers[j].completeSnap (targets[j]);
    }

    setCharacter (p.character);

    if (anyGliding)
        processSmoothers (group, targets, smoothed, numSamples);

    if (numSamples == 0)
    {
        mixOutput.process (buffer (dryLeft), buffer (dryRight), buffer (wetLeft), buffer (wetRight), mix, gain, 0);
        return;
    }

    auto* signalX = buffer (modulationX);
    auto* signalY = buffer (modulationY);
    auto* signalZ = buffer (modulationZ);
    lorenz.hold (signalX, signalY, signalZ, heldSamples);

    // Each amount replaces its smoothed depth in place: from here on these buffers hold the
    // pitch delay time, filter position, flanger delay time, gain and pan position per sample.
    const auto smoothedFrom = [&] (size_t j, int start) {
        return held[j] ? routing::Smoothed { nullptr, smoothers[j].value } : routing::Smoothed { smoothed[j] + start, 0.0f };
    };
    auto* pitchTimes = buffer (smoothedPitchDepth);
    auto* filterPositions = buffer (smoothedFilterDepth);
    auto* flangerTimes = buffer (smoothedFlangerDepth);
    auto* gains = buffer (smoothedLevelDepth);
    auto* panPositions = buffer (smoothedPanDepth);

    // The stages have no feedback between them, so running each over a stretch of samples in
    // turn gives the same samples as running the chain sample by sample, and keeps every
    // stage's state in registers. With one output only the left path runs.
    const auto* inLeft = buffer (dryLeft);
    const auto* inRight = stereo ? buffer (dryRight) : nullptr;
    auto* left = buffer (wetLeft);
    auto* right = stereo ? buffer (wetRight) : nullptr;
    auto* flangedLeft = buffer (delayedLeft);
    auto* flangedRight = stereo ? buffer (delayedRight) : nullptr;

    // Follow scales the speed per sample (null without Follow), so the motion does not depend
    // on where blocks begin; each generated sample takes the follower's next factor in turn.
    auto* const follow = startFollowing (p.follow, inLeft, inRight, heldSamples, numSamples);

    // The stretches are chunks, and the generator runs one chunk ahead: each chunk's filter
    // shares its loop with the generator's next chunk, so the two serial recurrences overlap.
    constexpr auto chunkLength = lanes::chunkLength;
    const auto speed = p.speed;
    auto generated = heldSamples; // the signals are written up to here

    const auto firstEnd = std::min (numSamples, chunkLength);

    if (firstEnd > generated && (heldSamples != 0 || follow != nullptr || ! takeLookahead (speed, firstEnd)))
        lorenz.generateAlongside (speed, follow, signalX + generated, signalY + generated, signalZ + generated, firstEnd - generated, 0,
                                  [] (int) {});

    lookahead.length = 0;
    generated = std::max (generated, firstEnd);

    const auto at = [] (auto* samples, int offset) { return samples != nullptr ? samples + offset : nullptr; };

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto count = std::min (chunkLength, numSamples - start);
        const routing::Signals signals { signalX + start, signalY + start, signalZ + start };
        const auto intensity = smoothedFrom (0, start);

        routing::pitchDelayTimes (pitchTimes + start, p.pitch.source, signals, smoothedFrom (1, start), intensity, count);
        routing::filterPositions (filterPositions + start, p.filter.source, signals, smoothedFrom (2, start), intensity, count);
        routing::flangerDelayTimes (flangerTimes + start, p.flanger.source, signals, smoothedFrom (3, start), intensity, count);
        routing::levelGains (gains + start, p.level.source, signals, smoothedFrom (4, start), intensity, count);

        if (stereo)
            routing::panPositions (panPositions + start, p.pan.source, signals, smoothedFrom (5, start), intensity, count);

        pitchDelay.process (inLeft + start, at (inRight, start), left + start, at (right, start), pitchTimes + start, count);

        const auto toGenerate = std::max (0, std::min (numSamples, start + count + chunkLength) - generated);

        if (start + count == numSamples && toGenerate == 0 && follow == nullptr) // the next block's first chunk beside the last one
        {
            // The block's signals are read for the last time here: the next block's first
            // chunk goes straight where that block reads it.
            finishWithSignals (p, trail, speed, numSamples);
            lookahead.from = lorenz;
            lookahead.to = lorenz;
            lookahead.speed = speed;
            lookahead.length = firstEnd;
            processFilterStageWhileGenerating (lowPass, highPass, left + start, at (right, start), filterPositions + start, count,
                                               lookahead.to, speed, nullptr, signalX, signalY, signalZ, firstEnd);
        }
        else
        {
            processFilterStageWhileGenerating (lowPass, highPass, left + start, at (right, start), filterPositions + start, count,
                                               lorenz, speed, follow, signalX + generated, signalY + generated, signalZ + generated, toGenerate);
            generated += toGenerate;
        }

        processFlangerStage (flangerDelay, left + start, at (right, start), flangedLeft + start, at (flangedRight, start),
                             flangerTimes + start, count);
        applyLevel (left + start, at (right, start), flangedLeft + start, at (flangedRight, start), gains + start, count);

        if (stereo)
            applyPan (left + start, right + start, panPositions + start, count);
    }

    if (follow != nullptr)
        inputLevel.take (*follow);

    if (lookahead.length == 0)
        finishWithSignals (p, trail, speed, numSamples);

    mixOutput.process (inLeft, inRight, left, right, mix, gain, numSamples);
}

// Points stay Speed's spacing apart in samples; with Follow they lie further apart on the path.
void EffectChain::finishWithSignals (const Parameters& p, TrailHistory& trail, float speed, int numSamples) noexcept
{
    trailPoints.push (trail, buffer (modulationX), buffer (modulationY), buffer (modulationZ), speed, numSamples);
    updateLiveAmounts (p, numSamples);
}
} // namespace quillfern

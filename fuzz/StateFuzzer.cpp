// Feeds arbitrary bytes to setStateInformation. Whatever the input, the instance is
// either left exactly as it was or holds a state that restores into a fresh instance, and every
// parameter stays finite and within its range.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace orvel::fuzz;
    initialiseJuce();

    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    QuillfernTemplateAudioProcessor processor;
    setStartingValues (processor);
    const auto before = stateOf (processor);

    processor.setStateInformation (data, (int) size);
    checkParameters (processor);

    const auto after = stateOf (processor);

    if (after != before)
    {
        QuillfernTemplateAudioProcessor restored;
        restored.setStateInformation (after.getData(), (int) after.getSize());
        checkParameters (restored);
        checkSameState (restored, processor);
    }

    return 0;
}

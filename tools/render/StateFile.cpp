/*
 * Reads, checks and writes state files. load refuses missing, unreadable, oversized or unusable
 * files before touching the processor, and hands over the bytes only when SavedStateReader yields
 * XML. save checks the destination, writes the processor's block into a hidden temporary file
 * beside it, and moves that over the target.
 */
#include "StateFile.h"

#include "state/SavedStateReader.h"

namespace StateFile
{
Outcome load (juce::AudioProcessor& processor, const juce::File& file)
{
    if (! file.existsAsFile())
        return { "cannot read state file " + file.getFullPathName() + ": no such file" };

    juce::MemoryBlock block;
    if (! file.loadFileAsData (block))
        return { "cannot read state file " + file.getFullPathName() };

    // Both the reader and setStateInformation take the size as int, so larger blocks are refused
    // before the narrowing.
    if (block.getSize() > static_cast<size_t> (std::numeric_limits<int>::max()))
        return { "state file " + file.getFullPathName() + " is too large to be a state block" };

    // The processor would ignore such a block and keep its defaults; a batch must
    // hear about it instead of getting a render with settings nobody asked for.
    const auto reading = SavedStateReader::read (block.getData(), static_cast<int> (block.getSize()));
    if (reading.xml == nullptr)
        return { "state file " + file.getFullPathName() + " cannot be used: " + reading.problem };

    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    return {};
}

juce::String checkWritable (const juce::File& file)
{
    if (file.isDirectory())
        return file.getFullPathName() + " is a directory";

    if (! file.getParentDirectory().isDirectory())
        return "cannot write " + file.getFullPathName() + ": its folder does not exist";

    // A file that does not exist yet needs only a writable folder; an existing one must also be
    // writable itself.
    if (! file.getParentDirectory().hasWriteAccess() || (file.existsAsFile() && ! file.hasWriteAccess()))
        return "cannot write " + file.getFullPathName() + ": permission denied";

    return {};
}

Outcome save (juce::AudioProcessor& processor, const juce::File& file)
{
    if (const auto problem = checkWritable (file); problem.isNotEmpty())
        return { problem };

    juce::MemoryBlock block;
    processor.getStateInformation (block);

    // The target is replaced only after the whole block has been written to the temporary file,
    // and a failure at either step is reported under the target's name.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    if (! temporary.getFile().replaceWithData (block.getData(), block.getSize())
        || ! temporary.overwriteTargetFileWithTemporary())
        return { "cannot write state file " + file.getFullPathName() };

    return {};
}
} // namespace StateFile

/*
 * Tests saving and restoring the processor's state: the layout of a saved block, exact
 * byte-for-byte round trips, fallbacks for missing pieces, and the handling of damaged or
 * malformed blocks. A block is a four-byte tag, a stored length, the XML text of a PARAMETERS
 * element and a closing zero byte. A block that cannot be read must leave the processor as it was.
 * Numbers read from a readable block must end finite and in range.
 */
#include "StateTestHelpers.h"

namespace
{
namespace IDs = ParameterIDs;
using namespace StateTestHelpers;
using Processor = GlintcraftAudioProcessor;

// The attributes written after the parameter tree's own, in this order: four linked offsets, then
// seven fields each for snapshots A and B.
const char* const extraAttributes[] = {
    "presenceOffset", "attackOffset", "harmonicOffset", "sustainOffset",
    "snapAStringAge", "snapAInstrument", "snapAPresence", "snapAAttack", "snapAHarmonic", "snapASustain", "snapAWetDry",
    "snapBStringAge", "snapBInstrument", "snapBPresence", "snapBAttack", "snapBHarmonic", "snapBSustain", "snapBWetDry",
};

// A processor moved away from its defaults in every respect that is saved.
void makeInteresting (Processor& processor)
{
    setPlainValue (processor, IDs::presenceAmount, 0.7f);
    setPlainValue (processor, IDs::sustainShape, 0.1f);
    // Presence and sustain are set before abCompare turns on, which stores them into snapshot A.
    // The settings that follow land only on the live side.
    setPlainValue (processor, IDs::abCompare, 1.0f);
    setPlainValue (processor, IDs::stringAge, 0.3f);
    setPlainValue (processor, IDs::instrument, 1.0f);
    setPlainValue (processor, IDs::wetDryMix, 65.0f);
    setPlainValue (processor, IDs::attackRestore, 0.95f);
    setPlainValue (processor, IDs::monitorMode, 1.0f);
}
} // namespace

TEST (StatePersistence, WritesTheTreeThenOffsetsThenBothSnapshots)
{
    Processor processor;
    makeInteresting (processor);
    const auto block = saveState (processor);

    EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);
    // The text is followed by a zero byte.
    EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], 0);

    const auto xml = stateXml (processor);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getNumChildElements(), 10);

    const auto numAttributes = xml->getNumAttributes();
    ASSERT_GE (numAttributes, 18);
    // The 18 extra attributes come last, in the order of extraAttributes.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ (xml->getAttributeName (numAttributes - 18 + i), extraAttributes[i]);

    EXPECT_EQ (xml->getStringAttribute ("snapAWetDry"), "100.0") << "whole numbers keep one decimal place";
    // The exact text of 0.7f widened to double is part of what must round-trip.
    EXPECT_EQ (xml->getStringAttribute ("snapAPresence"), "0.699999988079071") << "the float widened to double";
    EXPECT_EQ (xml->getStringAttribute ("snapBStringAge"), "0.5") << "the active side is written as it was last left";
    EXPECT_EQ (xml->getStringAttribute ("snapBWetDry"), "100.0");
    EXPECT_EQ (xml->getStringAttribute ("presenceOffset"), "0.0") << "B recalled defaults, resetting the offset";
}

TEST (StatePersistence, RestoresEverythingAndWritesTheSameBytesAgain)
{
    Processor original;
    makeInteresting (original);
    const auto block = saveState (original);

    Processor restored;
    restoreState (restored, block);

    for (auto* parameter : original.getParameters())
    {
        // Every parameter, the four linked offsets and both snapshots must come back, and saving
        // again must give the same bytes.
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        EXPECT_EQ (plainValue (restored, id.toRawUTF8()), plainValue (original, id.toRawUTF8())) << id;
    }
    for (auto control : { MacroLink::presenceLink, MacroLink::attackLink, MacroLink::harmonicLink, MacroLink::sustainLink })
        EXPECT_EQ (restored.getLinkedOffset (control), original.getLinkedOffset (control));
    EXPECT_EQ (restored.getSnapshotA(), original.getSnapshotA());
    EXPECT_EQ (restored.getSnapshotB(), original.getSnapshotB());
    EXPECT_EQ (saveState (restored), block);
}

// Hosts compare saved bytes to tell whether a project changed, so any state
// reached by ordinary use must survive a save and restore byte for byte.
TEST (StatePersistence, EveryStateReachedByNormalUseRoundTripsByteForByte)
{
    for (int seed = 1; seed <= 200; ++seed)
    {
        juce::Random random (seed);
        Processor original;
        // Each seed drives a fresh processor through useNormally with its own Random and a third
        // argument cycling from 1 to 25.
        useNormally (original, random, 1 + seed % 25);
        const auto block = saveState (original);

        Processor restored;
        restoreState (restored, block);
        // On failure, both trees are printed to show where they differ.
        ASSERT_EQ (saveState (restored), block) << "seed " << seed << "\n" << stateXml (original)->toString() << "\n" << stateXml (restored)->toString();
    }
}

TEST (StatePersistence, UnreadableBlocksChangeNothing)
{
    Processor reference;
    makeInteresting (reference);
    const auto good = saveState (reference);
    // The XML text alone, from past the eight header bytes to before the closing zero, hence size
    // - 9.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8, static_cast<int> (good.getSize()) - 9);

    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'W';
    auto zeroLength = good;
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    auto negativeLength = good;
    // Four 0xff bytes read as -1 when the length is taken as a signed int.
    std::memset (static_cast<char*> (negativeLength.getData()) + 4, 0xff, 4);

    struct Case { const char* what; juce::MemoryBlock block; };
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "truncated XML", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "wrong magic", wrongMagic },
        { "zero stored length", zeroLength },
        { "negative stored length", negativeLength },
        { "another root tag", blockFromText (text.replace ("<PARAMETERS", "<PRESET").replace ("</PARAMETERS>", "</PRESET>")) },
        { "not XML", blockFromText ("this is not a saved state") },
        { "a parameter given twice", blockFromText (text.replace ("<PARAM id=\"bypass\" value=\"0.0\"/>",
                                                                  "<PARAM id=\"bypass\" value=\"0.0\"/><PARAM id=\"bypass\" value=\"1.0\"/>")) },
        { "deeply nested", blockFromText ("<PARAMETERS>" + juce::String::repeatedString ("<a x=\"/>\">", 100000)) },
        { "deeply nested, closed", blockFromText ("<PARAMETERS>" + juce::String::repeatedString ("<P>", 5000)
                                                  + juce::String::repeatedString ("</P>", 5000) + "</PARAMETERS>") },
    };

    // If the text stopped containing this exact child, the duplicate case would edit nothing and
    // pass without testing anything.
    ASSERT_TRUE (text.contains ("<PARAM id=\"bypass\" value=\"0.0\"/>")) << "the duplicate case edits a real child";

    for (const auto& hostile : cases)
    {
        Processor processor;
        makeInteresting (processor);
        restoreState (processor, hostile.block);
        // Each processor is set up the same way as the reference, so any change made by a bad
        // block shows against it.
        EXPECT_TRUE (sameObservableState (processor, reference)) << hostile.what;
    }

    Processor processor;
    makeInteresting (processor);
    // A null pointer with a nonzero size must also be ignored.
    processor.setStateInformation (nullptr, 100);
    EXPECT_TRUE (sameObservableState (processor, reference)) << "a null block";
}

TEST (StatePersistence, MissingPiecesFallBackAsDocumented)
{
    Processor source;
    makeInteresting (source);
    auto xml = stateXml (source);

    // No offsets: the linked controls follow the restored String Age.
    auto noOffsets = std::make_unique<juce::XmlElement> (*xml);
    // Without offsets, all four linked controls take the restored String Age, 0.3.
    for (auto* name : { "presenceOffset", "attackOffset", "harmonicOffset", "sustainOffset" })
        noOffsets->removeAttribute (name);
    Processor a;
    restoreState (a, blockFromXml (*noOffsets));
    for (auto* id : { IDs::presenceAmount, IDs::attackRestore, IDs::harmonicExcite, IDs::sustainShape })
        EXPECT_FLOAT_EQ (plainValue (a, id), 0.3f) << id;

    // No snapshots: both kept, except that abCompare turning on stores the live sound into A.
    auto noSnapshots = std::make_unique<juce::XmlElement> (*xml);
    // Indices 4 to 17 are the snapshot attributes; the offsets stay.
    for (int i = 4; i < 18; ++i)
        noSnapshots->removeAttribute (extraAttributes[i]);
    Processor b;
    setPlainValue (b, IDs::harmonicExcite, 0.8f);
    // Turning abCompare on and then off puts harmonic 0.8 into snapshot A before the restore.
    setPlainValue (b, IDs::abCompare, 1.0f);
    setPlainValue (b, IDs::abCompare, 0.0f);
    const auto snapshotBBefore = b.getSnapshotB();
    restoreState (b, blockFromXml (*noSnapshots));
    // B is untouched, and A still holds the 0.8 it had before the restore.
    EXPECT_EQ (b.getSnapshotB(), snapshotBBefore);
    EXPECT_FLOAT_EQ (b.getSnapshotA().harmonic, 0.8f);

    // No PARAM for wetDryMix: it takes its default; lower-case root tag is fine.
    auto noMix = std::make_unique<juce::XmlElement> (*xml);
    // Passing true to removeChildElement deletes the child as well.
    noMix->removeChildElement (noMix->getChildByAttribute ("id", IDs::wetDryMix), true);
    noMix->setTagName ("parameters");
    Processor c;
    setPlainValue (c, IDs::wetDryMix, 10.0f);
    restoreState (c, blockFromXml (*noMix));
    // wetDryMix reads its default, 100, not the 10 set before.
    EXPECT_FLOAT_EQ (plainValue (c, IDs::wetDryMix), 100.0f);
    EXPECT_FLOAT_EQ (plainValue (c, IDs::instrument), 1.0f) << "the rest of the block was read";
}

TEST (StatePersistence, NumbersFromAStateAreMadeSafeBeforeUse)
{
    Processor source;
    makeInteresting (source);
    const auto xml = stateXml (source);

    struct Case { const char* attribute; const char* text; };
    // Offsets that are non-finite, huge or not numbers, and snapshot fields that are non-finite,
    // huge or out of range.
    const Case cases[] = {
        { "presenceOffset", "nan" }, { "attackOffset", "inf" }, { "harmonicOffset", "-1e30" }, { "sustainOffset", "banana" },
        { "snapAPresence", "nan" }, { "snapAWetDry", "1e30" }, { "snapBStringAge", "-inf" }, { "snapBInstrument", "7" },
    };

    auto hostile = std::make_unique<juce::XmlElement> (*xml);
    for (const auto& c : cases)
        hostile->setAttribute (c.attribute, c.text);
    // The PARAM values too: non-finite and huge.
    hostile->getChildByAttribute ("id", IDs::stringAge)->setAttribute ("value", "nan");
    hostile->getChildByAttribute ("id", IDs::wetDryMix)->setAttribute ("value", "inf");
    hostile->getChildByAttribute ("id", IDs::attackRestore)->setAttribute ("value", "1e30");

    Processor processor;
    const auto snapshotABefore = processor.getSnapshotA();
    // The restore starts from a fresh processor so that snapshot A's untouched fields can be
    // compared with their defaults.
    restoreState (processor, blockFromXml (*hostile));

    EXPECT_TRUE (everyValueIsSane (processor));
    EXPECT_EQ (processor.getLinkedOffset (MacroLink::presenceLink), 0.0f) << "non-finite offsets read as 0";
    EXPECT_EQ (processor.getLinkedOffset (MacroLink::attackLink), 0.0f);
    // -1e30 is a finite offset, so it is limited to -1 rather than set to 0.
    EXPECT_EQ (processor.getLinkedOffset (MacroLink::harmonicLink), -1.0f) << "finite offsets are limited";
    EXPECT_EQ (processor.getLinkedOffset (MacroLink::sustainLink), 0.0f) << "text that is not a number reads as 0";
    EXPECT_EQ (processor.getSnapshotA().presence, snapshotABefore.presence) << "a non-finite field is left alone";
    EXPECT_EQ (processor.getSnapshotA().wetDry, 100.0f) << "a finite field is limited to its range";
    EXPECT_EQ (processor.getSnapshotB().instrument, 1.0f);
    EXPECT_EQ (plainValue (processor, IDs::stringAge), 0.5f) << "a non-finite PARAM value gives the default";
    EXPECT_EQ (plainValue (processor, IDs::wetDryMix), 100.0f);
}

// JUCE's number parser overflows an int on long exponents; such text must be
// refused before it is parsed (the address/undefined-behaviour tree stops on it).
TEST (StatePersistence, ExponentsTooLongToParseCountAsNotFinite)
{
    Processor source;
    makeInteresting (source);
    auto hostile = stateXml (source);
    // Exponents with far more digits than an int holds. The last one has a long run of zeros
    // before its final digit.
    hostile->setAttribute ("presenceOffset", "1e3009081640");
    hostile->setAttribute ("snapAPresence", "2E+99999999999");
    hostile->getChildByAttribute ("id", IDs::wetDryMix)->setAttribute ("value", "5e-0000000000000000000001");

    Processor processor;
    const auto snapshotABefore = processor.getSnapshotA();
    restoreState (processor, blockFromXml (*hostile));

    EXPECT_TRUE (everyValueIsSane (processor));
    EXPECT_EQ (processor.getLinkedOffset (MacroLink::presenceLink), 0.0f);
    EXPECT_EQ (processor.getSnapshotA().presence, snapshotABefore.presence);
    EXPECT_EQ (plainValue (processor, IDs::wetDryMix), 100.0f) << "the PARAM value is dropped, so the default holds";
}

// A broken UTF-8 sequence at the end of the text made JUCE's XML parser read past
// the block (found by the address sanitizer); such a block is ignored.
TEST (StatePersistence, TextThatIsNotUtf8IsIgnored)
{
    Processor processor;
    makeInteresting (processor);
    const auto before = saveState (processor);

    // Each text holds bytes that are not valid UTF-8, in the middle or at the end.
    for (const std::string text : { "<PARAMETERS presenceOffset=\"\xf0", "<PARAMETERS snapAWetDry=\"1\xc3\"/>", "<PARAMETERS\xff/>",
                                    "<PARAMETERS snapAWetDry=\"1\xde\xdd\"/>" })
    {
        // The bytes as they are: a juce::String would re-encode them as valid UTF-8.
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        // A header word, the text's length, the raw bytes and a closing zero: the layout the other
        // tests read at offsets 0, 4 and 8.
        out.writeInt (0x21324356);
        out.writeInt (static_cast<int> (text.size()));
        out.write (text.data(), text.size());
        out.writeByte (0);
        out.flush();

        restoreState (processor, block);
        // An ignored block leaves the saved bytes as they were.
        EXPECT_EQ (saveState (processor), before) << text;
    }
}

// JUCE's XML parser hung on a state with a second declaration among the root's
// children (found by the fuzzer): a processing instruction, comment or doctype
// after the declaration makes the block one that is ignored.
TEST (StatePersistence, MarkupNoStateHasIsIgnored)
{
    Processor processor;
    makeInteresting (processor);
    const auto before = saveState (processor);
    // Single-line text, so that the markup can be placed by index.
    const auto text = stateXml (processor)->toString (juce::XmlElement::TextFormat().singleLine());

    for (const auto* markup : { "<?xml version=\"1.0\"?>", "<!-- note -->", "<![CDATA[x]]>", "<!DOCTYPE x>" })
    {
        // The space after PARAM keeps this from matching the root's own PARAMETERS tag. The markup
        // therefore goes between the root's start tag and its first child.
        const auto endOfRootTag = text.indexOf ("<PARAM ");
        const auto hostile = text.substring (0, endOfRootTag) + markup + text.substring (endOfRootTag);
        restoreState (processor, blockFromText (hostile));
        // Each markup is tried on the processor as the previous one left it, which an ignored
        // block must not have changed.
        EXPECT_EQ (saveState (processor), before) << markup;
    }
}

// XmlElement reads the first of two equal attributes and the parameter state's
// tree keeps the last, so a state repeating one restored into values that did not
// write themselves back (found by the fuzzer). Such a block is ignored.
TEST (StatePersistence, AnAttributeGivenTwiceMakesTheBlockIgnored)
{
    Processor processor;
    makeInteresting (processor);
    const auto before = saveState (processor);
    const auto text = stateXml (processor)->toString (juce::XmlElement::TextFormat().singleLine());

    // Repeated once as a value on the stringAge PARAM, and once as presenceOffset on the root.
    for (const auto& [after, repeated] : { std::pair { "<PARAM id=\"stringAge\"", " value=\"0.9\"" }, { "<PARAMETERS", " presenceOffset=\"0.3\"" } })
    {
        // Inserting right after the element's opening text puts the repeated attribute ahead of
        // the real one.
        const auto at = text.indexOf (after) + static_cast<int> (std::strlen (after));
        restoreState (processor, blockFromText (text.substring (0, at) + repeated + text.substring (at)));
        EXPECT_EQ (saveState (processor), before) << repeated;
    }
}


/*
 * Tests how the processor saves and restores its state. Host blobs round-trip every parameter plus
 * two root properties, LevelView and PresetLocks, that live only in the blob, while preset blobs
 * carry parameters alone. BlobWriter builds raw binary trees, including forms the framework's
 * writer never produces. With them the tests show that qm::isValidValueTreeStream refuses
 * malformed input and that a refused restore leaves every observable value as it was. Further
 * tests cover how stored values and the two extra properties are sanitised, how parameter children
 * are repaired, and that saves from another thread during restores always yield whole states.
 */
#include "StateTestSupport.h"
#include "StateValidation.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <thread>

using namespace qm::test;

namespace
{
/** Writes trees in the binary ValueTree form piece by piece, including forms no writer produces. */
struct BlobWriter
{
    // Writes the low 8 bits of each value as one raw byte, for headers and payloads that no writer
    // would produce.
    BlobWriter& bytes (std::initializer_list<int> values)
    {
        for (auto value : values)
            stream.writeByte (static_cast<char> (value));

        return *this;
    }

    BlobWriter& text (const char* s)
    {
        // The framework writes the text's UTF-8 bytes followed by a terminating zero, which is the
        // form type and property names take.
        stream.writeString (s);
        return *this;
    }

    BlobWriter& count (int n)
    {
        // Uses the framework's compressed int form, in which the reader expects property, child
        // and array counts.
        stream.writeCompressedInt (n);
        return *this;
    }

    BlobWriter& property (const char* name, const juce::var& value)
    {
        text (name);
        // The var writes its own size and type marker before its data, exactly as a real property
        // would appear.
        value.writeToStream (stream);
        return *this;
    }

    juce::MemoryBlock block() const { return stream.getMemoryBlock(); }

    juce::MemoryOutputStream stream;
};

juce::MemoryBlock write (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

// Runs the validator over the whole block; in these tests 1 means a usable tree, 0 the well-formed
// empty root type, and -1 a refusal.
int validate (const juce::MemoryBlock& block)
{
    juce::MemoryInputStream stream (block, false);
    return qm::isValidValueTreeStream (stream, 0);
}

void restore (QuillmontAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

/** A chain of trees nested `depth` levels below the root, each with no properties. */
juce::MemoryBlock nestedTrees (int depth)
{
    BlobWriter writer;

    // Runs depth + 1 times: each level writes its type, zero properties and one child, except the
    // last level, which has no child; depth 2 gives Parameters, Group, Group.
    for (int level = 0; level <= depth; ++level)
        writer.text (level == 0 ? "Parameters" : "Group").count (0).count (level < depth ? 1 : 0);

    return writer.block();
}

/** A root with one property "v" holding arrays nested `depth` levels below the outermost. */
juce::MemoryBlock nestedArrays (int depth)
{
    juce::var value = juce::Array<juce::var> {};

    // Each pass wraps the previous value in a new array, so depth 2 gives [[[]]].
    for (int level = 0; level < depth; ++level)
        value = juce::Array<juce::var> { value };

    // A root with one property and no children, so only the array's nesting can exceed a limit.
    return BlobWriter().text ("Parameters").count (1).property ("v", value).count (0).block();
}

/** A processor whose every parameter, level view and locks differ from a fresh one's. */
void moveAwayFromDefaults (QuillmontAudioProcessor& processor, juce::Random& random)
{
    for (auto* p : processor.getParameters())
    {
        const auto original = p->getValue();
        auto value = original;

        // Draws values on a 0.001 grid until one differs from the current value, so every
        // parameter is moved.
        while (value == original)
            value = static_cast<float> (juce::jlimit (0.0, 1.0, std::round (random.nextDouble() * 1000.0) / 1000.0));

        p->setValueNotifyingHost (value);
    }

    processor.setLevelViewDb (3);
    processor.setPresetLocks (2);
}

/** Everything a restore may change, to check that a refused one changed none of it. */
struct Observed
{
    explicit Observed (QuillmontAudioProcessor& processor) :
        state (hostState (processor)),
        levelViewDb (processor.getLevelViewDb()),
        presetLocks (processor.getPresetLocks())
    {
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());
    }

    bool operator== (const Observed& other) const
    {
        // The blob comparison also catches changes to the saved tree that no parameter value
        // shows.
        return state == other.state && levelViewDb == other.levelViewDb && presetLocks == other.presetLocks && values == other.values;
    }

    juce::MemoryBlock state;
    int levelViewDb;
    int presetLocks;
    std::vector<float> values;
};

/** The host state of a fresh processor as a tree, to derive damaged or unusual states from. */
juce::ValueTree freshStateTree()
{
    QuillmontAudioProcessor processor;
    const auto block = hostState (processor);
    // Parsed from a fresh processor's own host save, so it holds one child per parameter as a real
    // save does.
    return juce::ValueTree::readFromData (block.getData(), block.getSize());
}

juce::ValueTree childWithId (const juce::ValueTree& state, const juce::String& id)
{
    // Returns the first child whose id matches, or an invalid tree when none does; the tests use
    // it to remove or edit one parameter's child.
    return state.getChildWithProperty ("id", id);
}

/** Processors built against a private preferences file. */
class StateFixture : public ::testing::Test
{
protected:
    // As a member, it is built before the test body's processors and destroyed after them, as
    // ScopedTemporaryHome requires.
    ScopedTemporaryHome home;
};
} // namespace

//==============================================================================
using StateRoundTrip = StateFixture;

TEST_F (StateRoundTrip, HostStateRestoresEverything)
{
    juce::Random random (1);
    QuillmontAudioProcessor source;
    moveAwayFromDefaults (source, random);
    const auto saved = hostState (source);

    QuillmontAudioProcessor target;
    HostChangeCounter host (target);
    // Restores into a fresh processor that is watched for notifications of non-parameter state.
    restore (target, saved);

    for (int i = 0; i < qm::numParameters; ++i)
        EXPECT_EQ (target.getParameters()[i]->getValue(), source.getParameters()[i]->getValue())
            << QuillmontAudioProcessor::getParameterIDs()[i];

    EXPECT_EQ (target.getLevelViewDb(), 3);
    EXPECT_EQ (target.getPresetLocks(), 2);
    // The restore must notify the host of a non-parameter change exactly once.
    EXPECT_EQ (host.nonParameterStateChanges, 1);
    // Saving again reproduces the restored blob byte for byte.
    EXPECT_EQ (hostState (target), saved);
}

TEST_F (StateRoundTrip, HostStateCarriesTheTwoExtraPropertiesOnlyInTheBlob)
{
    QuillmontAudioProcessor processor;
    processor.setLevelViewDb (24);
    processor.setPresetLocks (3);

    const auto saved = hostState (processor);
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());

    ASSERT_TRUE (tree.hasType ("Parameters"));
    ASSERT_GE (tree.getNumProperties(), 2);
    // The two extra properties come last among the root's properties, LevelView first.
    EXPECT_EQ (tree.getPropertyName (tree.getNumProperties() - 2), juce::Identifier ("LevelView"));
    EXPECT_EQ (tree.getPropertyName (tree.getNumProperties() - 1), juce::Identifier ("PresetLocks"));
    // LevelView is stored as an int, not a double.
    EXPECT_TRUE (tree["LevelView"].isInt());
    EXPECT_EQ (static_cast<int> (tree["LevelView"]), 24);
    EXPECT_EQ (static_cast<int> (tree["PresetLocks"]), 3);
    // One child per parameter and no others.
    EXPECT_EQ (tree.getNumChildren(), qm::numParameters);

    // The blob replaces whatever the destination held, and the block ends where the blob does.
    juce::MemoryBlock reused (saved.getSize() * 4, true);
    processor.getStateInformation (reused);
    EXPECT_EQ (reused, saved);

    restore (processor, saved);
    // After a restore, the two properties have been applied to the processor but stay out of the
    // live parameter tree.
    EXPECT_FALSE (processor.getValueTreeState().state.hasProperty ("LevelView"));
    EXPECT_FALSE (processor.getValueTreeState().state.hasProperty ("PresetLocks"));
}

TEST_F (StateRoundTrip, PresetRestoresParametersButNotViewOrLocks)
{
    juce::Random random (2);
    QuillmontAudioProcessor source;
    moveAwayFromDefaults (source, random);
    const auto hostBlob = hostState (source);

    juce::MemoryBlock presetBlob;
    source.getPresetState (presetBlob);
    const auto presetTree = juce::ValueTree::readFromData (presetBlob.getData(), presetBlob.getSize());
    // A preset blob leaves both extra properties out.
    EXPECT_FALSE (presetTree.hasProperty ("LevelView"));
    EXPECT_FALSE (presetTree.hasProperty ("PresetLocks"));

    // Both kinds of blob go through setPresetState, where the host blob's view and locks must be
    // ignored.
    for (const auto* blob : std::initializer_list<const juce::MemoryBlock*> { &hostBlob, &presetBlob })
    {
        QuillmontAudioProcessor target;
        target.setLevelViewDb (24);
        target.setPresetLocks (1);
        HostChangeCounter host (target);

        target.setPresetState (blob->getData(), static_cast<int> (blob->getSize()));

        for (int i = 0; i < qm::numParameters; ++i)
            EXPECT_EQ (target.getParameters()[i]->getValue(), source.getParameters()[i]->getValue());

        EXPECT_EQ (target.getLevelViewDb(), 24);
        EXPECT_EQ (target.getPresetLocks(), 1);
        // Loading a preset is not reported to the host as a non-parameter change.
        EXPECT_EQ (host.nonParameterStateChanges, 0);

        // The preset scope ends with the call: a host restore afterwards applies both again.
        restore (target, hostBlob);
        // 3 and 2 are the values that moveAwayFromDefaults gave the source.
        EXPECT_EQ (target.getLevelViewDb(), 3);
        EXPECT_EQ (target.getPresetLocks(), 2);
    }
}

//==============================================================================
struct MalformedCase
{
    const char* name;
    std::function<juce::MemoryBlock()> make;
};

void PrintTo (const MalformedCase& value, std::ostream* os) { *os << value.name; }

class StateRejects : public StateFixture, public ::testing::WithParamInterface<MalformedCase>
{
};

TEST_P (StateRejects, BeforeReadingAndChangesNothing)
{
    const auto blob = GetParam().make();
    // The validator refuses the blob on its own, before any processor sees it.
    EXPECT_EQ (validate (blob), -1);

    juce::Random random (3);
    QuillmontAudioProcessor processor;
    moveAwayFromDefaults (processor, random);
    const Observed before (processor);

    // Both restore paths get the blob; neither may change anything, so Observed must still match
    // the earlier snapshot.
    restore (processor, blob);
    processor.setPresetState (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_TRUE (Observed (processor) == before);
}

INSTANTIATE_TEST_SUITE_P (
    State,
    StateRejects,
    ::testing::Values (
        MalformedCase { "TruncatedByOneByte", []
                        {
                            // A valid fresh state with its last byte cut off.
                            auto blob = write (freshStateTree());
                            blob.setSize (blob.getSize() - 1);
                            return blob;
                        } },
        MalformedCase { "CompressedIntOfFiveBytes", []
                        { return BlobWriter().text ("Parameters").bytes ({ 5, 1, 0, 0, 0, 0 }).count (0).block(); } },
        MalformedCase { "LowestIntAsCount", []
                        { return BlobWriter().text ("Parameters").count (0).bytes ({ 0x84, 0, 0, 0, 0x80 }).block(); } },
        MalformedCase { "TooManyProperties", []
                        { return BlobWriter().text ("Parameters").count (qm::maxValueTreeCount + 1).block(); } },
        MalformedCase { "NegativePropertyCount", []
                        { return BlobWriter().text ("Parameters").count (-1).count (0).block(); } },
        MalformedCase { "TooManyChildren", []
                        { return BlobWriter().text ("Parameters").count (0).count (qm::maxValueTreeCount + 1).block(); } },
        MalformedCase { "TreeAtDepthSeventeen", []
                        { return nestedTrees (qm::maxValueTreeDepth + 1); } },
        MalformedCase { "ArrayAtDepthSeventeen", []
                        { return nestedArrays (qm::maxValueTreeDepth + 1); } },
        MalformedCase { "DoubleStatingEightBytes", []
                        { return BlobWriter().text ("Parameters").count (1).text ("v").count (8).bytes ({ 4, 0, 0, 0, 0, 0, 0, 0, 0 }).count (0).block(); } },
        MalformedCase { "IntStatingTooManyBytes", []
                        { return BlobWriter().text ("Parameters").count (1).text ("v").count (6).bytes ({ 1, 0, 0, 0, 0, 0 }).count (0).block(); } },
        MalformedCase { "ValueLongerThanTheData", []
                        { return BlobWriter().text ("Parameters").count (1).text ("v").count (100).bytes ({ 5, 'a', 0 }).count (0).block(); } },
        MalformedCase { "RepeatedPropertyName", []
                        { return BlobWriter().text ("Parameters").count (2).property ("v", juce::MemoryBlock()).property ("v", juce::MemoryBlock()).count (0).block(); } },
        MalformedCase { "RepeatedPropertyNameAmongMany", []
                        {
                            BlobWriter writer;
                            writer.text ("Parameters").count (12);

                            // Twelve properties whose last name repeats the fifth, so the
                            // duplicate is not next to its first use.
                            for (const auto* name : { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "e" })
                                writer.property (name, 1);

                            return writer.count (0).block();
                        } },
        MalformedCase { "EmptyPropertyName", []
                        { return BlobWriter().text ("Parameters").count (1).property ("", 1).count (0).block(); } },
        MalformedCase { "ChildTypeNotValidUtf8", []
                        { return BlobWriter().text ("Parameters").count (0).count (1).bytes ({ 'P', 'a', 0xe0, 0x06, 'm', 0 }).count (0).count (0).block(); } },
        MalformedCase { "PropertyNameWithOverlongZero", []
                        { return BlobWriter().text ("Parameters").count (1).bytes ({ 'v', 0xc0, 0x80, 0 }).count (5).bytes ({ 1, 1, 0, 0, 0 }).count (0).block(); } },
        MalformedCase { "MorePropertiesThanData", []
                        { return BlobWriter().text ("Parameters").count (2).property ("v", 1).block(); } },
        MalformedCase { "ArrayElementSizedBeyondTheData", []
                        {
                            // One array element claiming 2 GB of binary data, which the reader would allocate.
                            return BlobWriter().text ("Parameters").count (1).text ("v").count (9).bytes ({ 7, 1, 1 }).bytes ({ 0x84, 0xff, 0xff, 0xff, 0x7f, 8 }).count (0).block();
                        } },
        MalformedCase { "ArrayCountOfLowestInt", []
                        {
                            // Read as the lowest int, which the reader counts down past: 2^31 elements.
                            return BlobWriter().text ("Parameters").count (1).text ("v").count (6).bytes ({ 7, 0x04, 0, 0, 0, 0x80 }).count (0).block();
                        } },
        MalformedCase { "NegativeArrayCount", []
                        { return BlobWriter().text ("Parameters").count (1).text ("v").count (3).bytes ({ 7, 0x81, 0x01 }).count (0).block(); } },
        MalformedCase { "TooManyArrayElements", []
                        {
                            BlobWriter writer;
                            // An array property that announces one element more than the limit,
                            // with no elements written after the count.
                            writer.text ("Parameters").count (1).text ("v").count (5).bytes ({ 7 }).count (qm::maxValueTreeCount + 1).count (0);
                            return writer.block();
                        } },
        MalformedCase { "ChildrenAnnouncedButMissing", []
                        { return BlobWriter().text ("Parameters").count (0).count (2).block(); } },
        MalformedCase { "ChildCutOff", []
                        { return BlobWriter().text ("Parameters").count (0).count (1).text ("PARAM").count (1).property ("id", "Bypass").block(); } }),
    [] (const auto& testCase)
    { return std::string (testCase.param.name); });

TEST_F (StateRoundTrip, NoInputOrNoTreeChangesNothing)
{
    juce::Random random (4);
    QuillmontAudioProcessor processor;
    moveAwayFromDefaults (processor, random);
    const Observed before (processor);
    const auto valid = write (freshStateTree());

    // Null data, zero size and negative size must each be ignored.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (valid.getData(), 0);
    processor.setStateInformation (valid.getData(), -1);

    // Well formed, but with an empty root type or a root of another type.
    const auto emptyType = BlobWriter().bytes ({ 0, 0, 0 }).block();
    // Validates as 0: well formed, but yielding no tree, so the restore below must leave
    // everything as it was.
    EXPECT_EQ (validate (emptyType), 0);
    restore (processor, emptyType);

    auto otherType = freshStateTree().createCopy();
    auto renamed = juce::ValueTree ("Settings");
    // The fresh state's content under another root type validates as 1, yet must not be applied.
    renamed.copyPropertiesAndChildrenFrom (otherType, nullptr);
    const auto otherBlob = write (renamed);
    EXPECT_EQ (validate (otherBlob), 1);
    restore (processor, otherBlob);

    EXPECT_TRUE (Observed (processor) == before);
}

TEST_F (StateRoundTrip, EveryTruncationIsRefused)
{
    juce::Random random (5);
    QuillmontAudioProcessor source;
    moveAwayFromDefaults (source, random);
    const auto saved = hostState (source);

    QuillmontAudioProcessor processor;
    const Observed before (processor);

    // Every prefix from 1 byte up to one short of the whole blob; ASSERT stops at the first length
    // that changes anything.
    for (size_t length = 1; length < saved.getSize(); ++length)
    {
        processor.setStateInformation (saved.getData(), static_cast<int> (length));
        ASSERT_TRUE (Observed (processor) == before) << length << " of " << saved.getSize() << " bytes";
    }
}

TEST_F (StateRoundTrip, CorruptedBytesNeverLeaveAnIllegalValue)
{
    juce::Random random (6);
    QuillmontAudioProcessor source;
    moveAwayFromDefaults (source, random);
    const auto saved = hostState (source);

    QuillmontAudioProcessor processor;

    for (size_t position = 0; position < saved.getSize(); ++position)
    {
        // Each byte is overwritten in turn by four values, giving 4 × size restore calls on the
        // same processor, so whatever is accepted accumulates across them.
        for (auto replacement : { 0x00, 0x7f, 0x80, 0xff })
        {
            auto damaged = saved;
            static_cast<juce::uint8*> (damaged.getData())[position] = static_cast<juce::uint8> (replacement);
            restore (processor, damaged);
        }
    }

    // Whatever was accepted, every normalised value must end finite and within 0 to 1.
    for (auto* p : processor.getParameters())
    {
        EXPECT_TRUE (std::isfinite (p->getValue()));
        EXPECT_GE (p->getValue(), 0.0f);
        EXPECT_LE (p->getValue(), 1.0f);
    }

    // The state the damaged restores left behind still saves as a readable tree.
    EXPECT_TRUE (juce::ValueTree::readFromData (hostState (processor).getData(), hostState (processor).getSize()).isValid());
}

//==============================================================================
TEST (StateValidation, AcceptsTheLimitsThemselves)
{
    // A depth exactly at maxValueTreeDepth is accepted for both trees and arrays, while one level
    // more is among the StateRejects cases.
    EXPECT_EQ (validate (nestedTrees (qm::maxValueTreeDepth)), 1);
    EXPECT_EQ (validate (nestedArrays (qm::maxValueTreeDepth)), 1);

    BlobWriter manyProperties;
    // Exactly maxValueTreeCount properties, all with distinct names p0, p1, ... and void values.
    manyProperties.text ("Parameters").count (qm::maxValueTreeCount);

    for (int i = 0; i < qm::maxValueTreeCount; ++i)
        manyProperties.property (("p" + juce::String (i)).toRawUTF8(), juce::var());

    manyProperties.count (0);
    EXPECT_EQ (validate (manyProperties.block()), 1);

    // Every kind of value the framework writes, including ones the state never holds.
    const auto everyKind = BlobWriter()
                               .text ("Parameters")
                               .count (8)
                               .property ("int", -7)
                               .property ("int64", juce::int64 { 1 } << 40)
                               .property ("yes", true)
                               .property ("no", false)
                               .property ("double", 2.5)
                               .property ("string", "text")
                               .property ("binary", juce::MemoryBlock ("abc", 3))
                               .property ("array", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> {} })
                               .count (0)
                               .block();
    // The eight properties cover int, int64, both bools, double, string, binary and a nested
    // array, and all must validate.
    EXPECT_EQ (validate (everyKind), 1);
    EXPECT_EQ (validate (write (freshStateTree())), 1);

    // Names beyond ASCII, written as the framework writes them.
    juce::ValueTree international ("Parameters");
    international.appendChild (juce::ValueTree (juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f\x65"))), nullptr);
    international.setProperty (juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")), 1, nullptr);
    // Both the child type and the property name hold multi-byte UTF-8 and must be accepted.
    EXPECT_EQ (validate (write (international)), 1);
}

TEST (StateValidation, CompressedIntsReadAsTheFrameworkReadsThem)
{
    // Each value is written with the framework's writer and must read back unchanged, consuming
    // exactly the bytes written.
    for (auto value : { 0, 1, -1, 127, 128, 65535, -65536, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() + 1 })
    {
        juce::MemoryOutputStream out;
        out.writeCompressedInt (value);
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);

        EXPECT_EQ (qm::readCompressedIntChecked (in), std::optional<int> (value));
        EXPECT_TRUE (in.isExhausted());
    }

    // A compressed int cut short must give no value rather than a partial one.
    const juce::uint8 cutOff[] { 0x82, 0x01 };
    juce::MemoryInputStream in (cutOff, sizeof (cutOff), false);
    EXPECT_FALSE (qm::readCompressedIntChecked (in).has_value());
}

/** Text as a blob's string value reads it: the bytes as stored, here a lead byte without its
    continuation bytes, which the framework decodes as a tab; its whitespace skipping steps over the
    whole sequence, past the end of the text. The framework's writer would write a tab instead. */
juce::var malformedTextEndingIn (char digit)
{
    const char bytes[] { '\xe9', digit };
    return juce::String::fromUTF8 (bytes, static_cast<int> (std::size (bytes)));
}

TEST (StateValidation, MalformedTextIsNoNumber)
{
    // The '5' after the malformed lead byte must not be taken as a number, and the int reader
    // gives 0 rather than 3.
    EXPECT_FALSE (qm::isUsableParameterValue (malformedTextEndingIn ('5')));
    EXPECT_EQ (qm::readIntProperty (malformedTextEndingIn ('3')), 0);
}

TEST (StateValidation, IntPropertiesAreReadSafely)
{
    EXPECT_EQ (qm::readIntProperty (juce::var (7)), 7);
    // Doubles truncate toward zero: 12.9 gives 12 and -3.7 gives -3.
    EXPECT_EQ (qm::readIntProperty (juce::var (12.9)), 12);
    EXPECT_EQ (qm::readIntProperty (juce::var (-3.7)), -3);
    EXPECT_EQ (qm::readIntProperty (juce::var ("6")), 6);
    EXPECT_EQ (qm::readIntProperty (juce::var (true)), 1);
    // Void, NaN and arrays give 0; values beyond int range clamp, as 1e300 and 2^40 give the
    // largest int, and the text of the lowest int reads exactly.
    EXPECT_EQ (qm::readIntProperty (juce::var()), 0);
    EXPECT_EQ (qm::readIntProperty (juce::var (std::numeric_limits<double>::quiet_NaN())), 0);
    EXPECT_EQ (qm::readIntProperty (juce::var (1.0e300)), std::numeric_limits<int>::max());
    EXPECT_EQ (qm::readIntProperty (juce::var ("-2147483648")), std::numeric_limits<int>::min());
    EXPECT_EQ (qm::readIntProperty (juce::var (juce::int64 { 1 } << 40)), std::numeric_limits<int>::max());
    EXPECT_EQ (qm::readIntProperty (juce::var (juce::Array<juce::var> { 3 })), 0);
}

//==============================================================================
struct ValueCase
{
    const char* name;
    juce::var stored;
    float expectedInputGainDb; // "Master Gain (Pre)": -20 to +20 dB in 0.1 dB steps, default 0
};

void PrintTo (const ValueCase& value, std::ostream* os) { *os << value.name; }

class StateSanitisesValues : public StateFixture, public ::testing::WithParamInterface<ValueCase>
{
};

TEST_P (StateSanitisesValues, KeepsFiniteNumbersAndNumericText)
{
    auto state = freshStateTree();
    // Replaces the stored value in the input gain parameter's child with the case's value.
    childWithId (state, "Master Gain (Pre)").setProperty ("value", GetParam().stored, nullptr);

    QuillmontAudioProcessor processor;
    // Set to 7 dB beforehand, so a result of 0 shows that the default was taken rather than the
    // old value kept.
    setPlainValue (processor, "Master Gain (Pre)", 7.0f);
    restore (processor, write (state));

    EXPECT_FLOAT_EQ (plainValue (processor, "Master Gain (Pre)"), GetParam().expectedInputGainDb);
}

// Finite numbers and numeric text with surrounding blanks are kept, and 1e300 clamps to the
// range's top of 20. Infinity, NaN, text that overflows to infinity, holds letters or has no
// digits, empty text and non-scalar kinds all fall back to the default 0.
INSTANTIATE_TEST_SUITE_P (State,
                          StateSanitisesValues,
                          ::testing::Values (ValueCase { "Double", -3.5, -3.5f },
                                             ValueCase { "Int", 3, 3.0f },
                                             ValueCase { "Int64", juce::int64 { -4 }, -4.0f },
                                             ValueCase { "Bool", true, 1.0f },
                                             ValueCase { "NumericText", "-3.5", -3.5f },
                                             ValueCase { "NumericTextWithBlanks", " 2.5e0 ", 2.5f },
                                             ValueCase { "HugeFiniteDoubleClamps", 1.0e300, 20.0f },
                                             ValueCase { "TextOverflowingToInfinity", "1e999", 0.0f },
                                             ValueCase { "TextWithLetters", "3 dB", 0.0f },
                                             ValueCase { "TextWithoutDigits", "-.e", 0.0f },
                                             ValueCase { "EmptyText", "", 0.0f },
                                             ValueCase { "Infinity", std::numeric_limits<double>::infinity(), 0.0f },
                                             ValueCase { "NotANumber", std::numeric_limits<double>::quiet_NaN(), 0.0f },
                                             ValueCase { "Array", juce::Array<juce::var> { 3 }, 0.0f },
                                             ValueCase { "Binary", juce::MemoryBlock ("3", 1), 0.0f },
                                             ValueCase { "Void", juce::var(), 0.0f }),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

using StateRepairs = StateFixture;

TEST_F (StateRepairs, UnknownParametersGoOtherChildrenStay)
{
    auto state = freshStateTree();
    // Adds an unknown PARAM ID, a PARAM without an ID, and a non-PARAM child that borrows an
    // unknown ID.
    state.appendChild (juce::ValueTree ("PARAM", { { "id", "Drive" }, { "value", 3.0 } }), nullptr);
    state.appendChild (juce::ValueTree ("PARAM", { { "value", 1.0 } }), nullptr);
    state.appendChild (juce::ValueTree ("Editor", { { "id", "Drive" }, { "zoom", 1.5 } }), nullptr);

    QuillmontAudioProcessor processor;
    restore (processor, write (state));

    const auto& live = processor.getValueTreeState().state;
    // Both stray PARAM children are dropped while the Editor child stays, so one more child than
    // the parameter count remains.
    EXPECT_EQ (live.getNumChildren(), qm::numParameters + 1);
    EXPECT_TRUE (live.getChildWithName ("Editor").isValid());

    for (const auto& child : live)
    {
        if (child.hasType ("PARAM"))
        {
            // Each remaining PARAM child carries a known parameter ID.
            EXPECT_TRUE (QuillmontAudioProcessor::getParameterIDs().contains (child["id"].toString())) << child["id"].toString();
        }
    }
}

TEST_F (StateRepairs, AnIdThatIsNotANumberGoes)
{
    // Read as text by the parameter tree, a NaN ID would be undefined behaviour in the framework.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    auto state = freshStateTree();
    state.appendChild (juce::ValueTree ("Editor", { { "id", nan }, { "zoom", 1.5 } }), nullptr);
    state.appendChild (juce::ValueTree ("PARAM", { { "id", nan }, { "value", 1.0 } }), nullptr);

    // Calls the repair directly on the tree, without a processor restore.
    qm::repairParameterValues (state, QuillmontAudioProcessor::getParameterIDs());

    // The PARAM with a NaN ID is removed; the Editor child stays and loses only its id property.
    EXPECT_EQ (state.getNumChildren(), qm::numParameters + 1);
    const auto editor = state.getChildWithName ("Editor");
    EXPECT_FALSE (editor.hasProperty ("id"));
    EXPECT_TRUE (editor.hasProperty ("zoom"));
}

TEST_F (StateRepairs, MissingParametersTakeTheirDefaults)
{
    auto state = freshStateTree();
    state.removeChild (childWithId (state, "Limiter"), nullptr);
    childWithId (state, "Freq 3").removeProperty ("value", nullptr);
    childWithId (state, "Width 2").setProperty ("value", 0.25, nullptr);

    QuillmontAudioProcessor processor;
    // Set away from the defaults first, so the expected 1 and 1000 below can only come from the
    // defaults being applied.
    setPlainValue (processor, "Limiter", 0.0f);
    setPlainValue (processor, "Freq 3", 3000.0f);
    restore (processor, write (state));

    EXPECT_FLOAT_EQ (plainValue (processor, "Limiter"), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "Freq 3"), 1000.0f);
    // A parameter whose child is intact takes its stored value.
    EXPECT_FLOAT_EQ (plainValue (processor, "Width 2"), 0.25f);

    const auto limiter = childWithId (processor.getValueTreeState().state, "Limiter");
    ASSERT_TRUE (limiter.isValid());
    // The removed Limiter child is recreated in the live tree, holding its default.
    EXPECT_EQ (static_cast<double> (limiter["value"]), 1.0);
}

struct ExtraPropertyCase
{
    const char* name;
    // A void var means the property is left out of the state.
    juce::var levelView, presetLocks;
    int expectedLevelView, expectedLocks;
};

void PrintTo (const ExtraPropertyCase& value, std::ostream* os) { *os << value.name; }

class StateExtraProperties : public StateFixture, public ::testing::WithParamInterface<ExtraPropertyCase>
{
};

TEST_P (StateExtraProperties, ApplyOnlyValidValuesAndNeverReachTheLiveTree)
{
    auto state = freshStateTree();
    state.removeProperty ("LevelView", nullptr);
    state.removeProperty ("PresetLocks", nullptr);

    if (! GetParam().levelView.isVoid())
        state.setProperty ("LevelView", GetParam().levelView, nullptr);

    if (! GetParam().presetLocks.isVoid())
        state.setProperty ("PresetLocks", GetParam().presetLocks, nullptr);

    QuillmontAudioProcessor processor;
    // Set to 6 and 1 beforehand; these are the values a rejected LevelView or locks value must
    // leave visible.
    processor.setLevelViewDb (6);
    processor.setPresetLocks (1);
    restore (processor, write (state));

    EXPECT_EQ (processor.getLevelViewDb(), GetParam().expectedLevelView);
    EXPECT_EQ (processor.getPresetLocks(), GetParam().expectedLocks);
    EXPECT_FALSE (processor.getValueTreeState().state.hasProperty ("LevelView"));
    // Neither property reaches the live tree, whatever the restore made of them.
    EXPECT_FALSE (processor.getValueTreeState().state.hasProperty ("PresetLocks"));
}

// LevelView 7, infinity and the lowest int are rejected and leave 6. Locks of 7 keep only the low
// two bits, 7 & 3 = 3, and absent, NaN or lowest-int locks give 0. Numeric text is read as
// numbers.
INSTANTIATE_TEST_SUITE_P (State,
                          StateExtraProperties,
                          ::testing::Values (ExtraPropertyCase { "Valid", 24, 2, 24, 2 },
                                             ExtraPropertyCase { "LevelViewSevenIsIgnored", 7, 1, 6, 1 },
                                             ExtraPropertyCase { "PresetLocksSevenKeepsTwoBits", 12, 7, 12, 3 },
                                             ExtraPropertyCase { "AbsentLocksClear", 6, juce::var(), 6, 0 },
                                             ExtraPropertyCase { "NumericText", "3", "2", 3, 2 },
                                             ExtraPropertyCase { "NonFiniteValues", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 6, 0 },
                                             ExtraPropertyCase { "LowestIntText", "-2147483648", "-2147483648", 6, 0 }),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

//==============================================================================
// Hosts save from threads of their own while the message thread restores and edits.
using ThreadedState = StateFixture;

TEST_F (ThreadedState, SavesFromAnotherThreadAreAlwaysWholeStates)
{
    juce::Random random (7);
    QuillmontAudioProcessor source;
    moveAwayFromDefaults (source, random);
    const auto first = hostState (source);
    // A fresh processor's state, the second state the restores alternate with.
    const auto second = write (freshStateTree());

    QuillmontAudioProcessor processor;
    std::atomic<bool> done { false };
    std::atomic<int> savesChecked { 0 }, badSaves { 0 };

    // Saves continually and counts each blob that fails validation or lacks one child per
    // parameter, while the main thread keeps restoring and editing.
    std::thread saver ([&]
                       {
                           while (! done.load())
                           {
                               juce::MemoryBlock block;
                               processor.getStateInformation (block);
                               juce::MemoryInputStream stream (block, false);
                               const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());

                               if (qm::isValidValueTreeStream (stream, 0) != 1 || tree.getNumChildren() != qm::numParameters)
                                   ++badSaves;

                               ++savesChecked;
                           } });

    // Until the saver has checked a fair number of blobs, or a time limit.
    constexpr int wantedSaves = 200;
    // Ten seconds at most, so a slow machine ends the loop instead of hanging.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    for (int round = 0; savesChecked.load() < wantedSaves && juce::Time::getMillisecondCounter() < deadline; ++round)
    {
        // Alternates the moved-away state and the fresh one, with a Width 1 edit after each
        // restore.
        restore (processor, round % 2 == 0 ? first : second);
        setPlainValue (processor, "Width 1", static_cast<float> (round % 100) / 100.0f);
    }

    done = true;
    // The saver is stopped and joined before its counters are read.
    saver.join();

    // Fails if the time limit came before 200 saves were checked.
    EXPECT_GE (savesChecked.load(), wantedSaves);
    EXPECT_EQ (badSaves.load(), 0);
}

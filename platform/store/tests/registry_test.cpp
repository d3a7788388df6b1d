// Tests of the registry values.
#include "platform/core/error.h"
#include "platform/store/registry.h"
#include "testkit/testkit.h"

using platform::Hive;
using platform::Registry;
using platform::RegType;

namespace {

// One key path with backslash separators, shared by the tests below.
const QString kKey = QStringLiteral("SOFTWARE\\Quorvex\\Tallex2");

class RegistryTest : public ::testing::Test
{
protected:
    testkit::ScopedSettingsRoot m_root;
};

TEST_F(RegistryTest, HiveNamesAreTheSevenClassicOnes)
{
    // Only the seven full names in upper case map to a hive; an abbreviation, lower case, a
    // trailing blank, the empty name and a path-like name all give nullopt.
    const std::pair<const char*, std::optional<Hive>> cases[] = {
        {"HKEY_CLASSES_ROOT", Hive::ClassesRoot},
        {"HKEY_CURRENT_CONFIG", Hive::CurrentConfig},
        {"HKEY_CURRENT_USER", Hive::CurrentUser},
        {"HKEY_DYN_DATA", Hive::DynData},
        {"HKEY_LOCAL_MACHINE", Hive::LocalMachine},
        {"HKEY_PERFORMANCE_DATA", Hive::PerformanceData},
        {"HKEY_USERS", Hive::Users},
        {"HKCU", std::nullopt},
        {"hkey_current_user", std::nullopt},
        {"HKEY_CURRENT_USER ", std::nullopt},
        {"", std::nullopt},
        {"..\\HKEY_USERS", std::nullopt},
    };
    for (const auto& [name, hive] : cases) {
        EXPECT_EQ(platform::hiveFromName(name), hive) << name;
        if (hive) {
            // Each hive's name comes back exactly as looked up, so hiveFromName and hiveName
            // round-trip.
            EXPECT_EQ(platform::hiveName(*hive), name);
        }
    }
}

TEST_F(RegistryTest, TypedValuesRoundTrip)
{
    Registry::writeString(Hive::CurrentUser, kKey, "Path", QStringLiteral("/srv/بيانات"));
    Registry::writeString(Hive::CurrentUser, kKey, "Expand", "%HOME%/x", RegType::ExpandString);
    // The top of the unsigned 32-bit range, to check that it reads back and prints as 4294967295
    // and not as -1.
    Registry::writeDWord(Hive::CurrentUser, kKey, "Count", 0xFFFFFFFFu);
    Registry::writeQWord(Hive::CurrentUser, kKey, "Big", 0x1234567890ABCDEFull);
    // An empty string in the middle and a "=" inside an entry must both survive the round trip.
    Registry::writeMultiString(Hive::CurrentUser, kKey, "List", {"a", "", "c=d"});
    // The length is passed explicitly because the literal starts with a NUL byte.
    Registry::writeBinary(Hive::CurrentUser, kKey, "Bin", QByteArray("\x00\x01\xff", 3));
    // An empty value name stands for the key's default value.
    Registry::writeString(Hive::CurrentUser, kKey, "", "default value");

    auto v = Registry::read(Hive::CurrentUser, kKey, "Path");
    EXPECT_EQ(v.type, RegType::String);
    EXPECT_EQ(v.text, QStringLiteral("/srv/بيانات"));
    EXPECT_EQ(v.toText(), QStringLiteral("/srv/بيانات"));

    v = Registry::read(Hive::CurrentUser, kKey, "Expand");
    EXPECT_EQ(v.type, RegType::ExpandString);
    EXPECT_EQ(v.text, "%HOME%/x");

    v = Registry::read(Hive::CurrentUser, kKey, "Count");
    EXPECT_EQ(v.type, RegType::DWord);
    EXPECT_EQ(v.number, 0xFFFFFFFFu);
    EXPECT_EQ(v.toText(), "4294967295");
    // The type's number is the one a caller sees; a DWord is 4.
    EXPECT_EQ(int(v.type), 4); // the number a reader hands back as the type

    v = Registry::read(Hive::CurrentUser, kKey, "Big");
    EXPECT_EQ(v.type, RegType::QWord);
    EXPECT_EQ(v.number, 0x1234567890ABCDEFull);

    v = Registry::read(Hive::CurrentUser, kKey, "List");
    EXPECT_EQ(v.type, RegType::MultiString);
    EXPECT_EQ(v.strings, (QStringList{"a", "", "c=d"}));

    v = Registry::read(Hive::CurrentUser, kKey, "Bin");
    EXPECT_EQ(v.type, RegType::Binary);
    EXPECT_EQ(v.bytes, QByteArray("\x00\x01\xff", 3));

    EXPECT_EQ(Registry::read(Hive::CurrentUser, kKey, "").text, "default value");

    // Overwriting changes the type too.
    Registry::writeDWord(Hive::CurrentUser, kKey, "Path", 7);
    EXPECT_EQ(Registry::read(Hive::CurrentUser, kKey, "Path").type, RegType::DWord);
}

TEST_F(RegistryTest, MissingValuesReadAsNone)
{
    // Reading before anything is written gives a value whose exists() is false; its toText is ""
    // and its type None, as the last two checks show.
    EXPECT_FALSE(Registry::read(Hive::CurrentUser, kKey, "Path").exists()); // no file
    Registry::writeString(Hive::CurrentUser, kKey, "Path", "x");
    EXPECT_FALSE(Registry::read(Hive::CurrentUser, kKey, "Other").exists());
    EXPECT_FALSE(Registry::read(Hive::CurrentUser, kKey + "\\Sub", "Path").exists());
    // The same key path under another hive is a separate store.
    EXPECT_FALSE(Registry::read(Hive::LocalMachine, kKey, "Path").exists()); // hives are apart
    EXPECT_EQ(Registry::read(Hive::CurrentUser, kKey, "Other").toText(), "");
    EXPECT_EQ(Registry::read(Hive::CurrentUser, kKey, "Other").type, RegType::None);
}

TEST_F(RegistryTest, KeyPathsAreMatchedLooselyAndWithoutCase)
{
    Registry::writeString(Hive::LocalMachine, kKey, "Name", "v");
    // Lower case, a leading or trailing backslash, forward slashes and a doubled backslash all
    // reach the same key, and the value name "NAME" is matched without regard to case too.
    for (const char* spelling : {"software\\quorvex\\tallex2", "\\SOFTWARE\\Quorvex\\Tallex2\\",
                                 "SOFTWARE/Quorvex/Tallex2", "SOFTWARE\\\\Quorvex\\Tallex2"})
        EXPECT_EQ(Registry::read(Hive::LocalMachine, spelling, "NAME").text, "v") << spelling;
    EXPECT_TRUE(Registry::keyExists(Hive::LocalMachine, "SOFTWARE"));
    EXPECT_TRUE(Registry::keyExists(Hive::LocalMachine, "software\\QUORVEX"));
    // Only whole parts count: "Quorv", a prefix of "Quorvex", is no key.
    EXPECT_FALSE(Registry::keyExists(Hive::LocalMachine, "SOFTWARE\\Quorv"));
    // subKeys answers the spelling as written, "Quorvex", not the one asked with.
    EXPECT_EQ(Registry::subKeys(Hive::LocalMachine, "SOFTWARE"), QStringList{"Quorvex"});
}

TEST_F(RegistryTest, DeletingValuesAndKeys)
{
    Registry::writeString(Hive::CurrentUser, kKey, "A", "1");
    Registry::writeString(Hive::CurrentUser, kKey, "B", "2");
    Registry::writeString(Hive::CurrentUser, kKey + "\\Sub\\Deeper", "C", "3");
    // A sibling whose name starts with kKey's last part, so deleting kKey must not touch it.
    Registry::writeString(Hive::CurrentUser, "SOFTWARE\\Quorvex\\Tallex20", "D", "4"); // a look-alike

    EXPECT_TRUE(Registry::deleteValue(Hive::CurrentUser, kKey, "A"));
    EXPECT_FALSE(Registry::deleteValue(Hive::CurrentUser, kKey, "A"));
    EXPECT_EQ(Registry::valueNames(Hive::CurrentUser, kKey), QStringList{"B"});

    // Deleting the key takes its subkeys with it, as the missing "Sub\Deeper" value shows.
    EXPECT_TRUE(Registry::deleteKey(Hive::CurrentUser, kKey));
    EXPECT_FALSE(Registry::keyExists(Hive::CurrentUser, kKey));
    EXPECT_FALSE(Registry::read(Hive::CurrentUser, kKey + "\\Sub\\Deeper", "C").exists());
    EXPECT_EQ(Registry::read(Hive::CurrentUser, "SOFTWARE\\Quorvex\\Tallex20", "D").text, "4");
    // A second deletion of the same key answers false.
    EXPECT_FALSE(Registry::deleteKey(Hive::CurrentUser, kKey));
}

TEST_F(RegistryTest, EmptyKeyPathCannotBeWritten)
{
    try {
        // "\\" splits into no parts, an empty key path, which writes refuse with error 5.
        Registry::writeString(Hive::CurrentUser, "\\", "x", "y");
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 5);
    }
}

} // namespace

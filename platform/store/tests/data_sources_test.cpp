// Tests of the data source registrations.
#include "platform/core/error.h"
#include "platform/store/data_sources.h"
#include "testkit/testkit.h"

#include <QFile>

using platform::DataSources;

namespace {

// Used both as the driver argument of registrations and as the driver expected once a
// "Driver={...}" field has been read out of an attribute text.
const QString kDriver = QStringLiteral("Microsoft Access Driver (*.mdb)");

class DataSourcesTest : public ::testing::Test
{
protected:
    // Held for the whole test, so each DataSources call in it works against the root that this
    // member sets.
    testkit::ScopedSettingsRoot m_root;

    QByteArray fileBytes() const
    {
        QFile f(DataSources::filePath());
        // An empty array when the registration file cannot be opened; the password test treats
        // that as a failure of its own.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(DataSourcesTest, RegisterReadListAndRemove)
{
    DataSources::registerSource("TALLEX2-LCK", kDriver, "/data/work/QV~1A2B.TMP", {{"Exclusive", "1"}});
    DataSources::registerSource("Tallex2", kDriver, QStringLiteral("/data/شركة 2026.MDB"), {});

    // Looked up in lower case although registered in upper case: find matches names without regard
    // to case but answers the spelling as registered.
    const auto lck = DataSources::find("tallex2-lck");
    ASSERT_TRUE(lck);
    EXPECT_EQ(lck->name, "TALLEX2-LCK");
    EXPECT_EQ(lck->driver, kDriver);
    EXPECT_EQ(lck->dataFile, "/data/work/QV~1A2B.TMP");
    EXPECT_EQ(lck->attribute("exclusive"), "1");
    EXPECT_EQ(DataSources::dataFile("Tallex2"), QStringLiteral("/data/شركة 2026.MDB"));
    // Names come back in the order they were registered, each in its registered spelling.
    EXPECT_EQ(DataSources::names(), (QStringList{"TALLEX2-LCK", "Tallex2"}));

    EXPECT_TRUE(DataSources::remove("TALLEX2-LCK"));
    // A second removal of the same name answers false and raises no error.
    EXPECT_FALSE(DataSources::remove("TALLEX2-LCK"));
    EXPECT_FALSE(DataSources::find("TALLEX2-LCK"));
    EXPECT_EQ(DataSources::dataFile("TALLEX2-LCK"), "");
    EXPECT_EQ(DataSources::dataFile("Tallex2"), QStringLiteral("/data/شركة 2026.MDB"));
}

TEST_F(DataSourcesTest, RegisteringAgainReplacesTheWholeRegistration)
{
    DataSources::registerSource("TALLEX2-LCK", kDriver, "/a.MDB", {{"Exclusive", "1"}, {"UID", "SA"}});
    // The second registration has no attributes, and the check below shows that the earlier
    // "Exclusive" and "UID" are dropped, not merged in.
    DataSources::registerSource("TALLEX2-LCK", kDriver, "/b.MDB", {});
    const auto ds = DataSources::find("TALLEX2-LCK");
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->dataFile, "/b.MDB");
    EXPECT_TRUE(ds->attributes.isEmpty());
    EXPECT_EQ(DataSources::names().size(), 1);
}

TEST_F(DataSourcesTest, TheClassicAttributeTextsAreRead)
{
    // The wizard's twelve fields.
    const QString wizard =
        "Provider=MSDASQL.1;Data Source=TALLEX2-LCK;Connect Timeout=15;Extended Properties= DSN=TALLEX2-LCK;"
        "DBQ=/data/new.MDB;DriverId=25;FIL=MS Access;MaxBufferSize=1024;PageTimeout=5;Exclusive = 1;UID=SA;"
        "Locale Identifier=1025";
    // Of the twelve fields, DBQ becomes dataFile and is not kept as an attribute, which leaves
    // eleven. A value keeps the blank that follows its "=" (" 1"), the blank before "=" in a key
    // is dropped, and a value may hold "=" (" DSN=TALLEX2-LCK").
    DataSources::registerFromAttributeText("TALLEX2-LCK", kDriver, wizard);
    auto ds = DataSources::find("TALLEX2-LCK");
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->dataFile, "/data/new.MDB");
    EXPECT_EQ(ds->driver, kDriver);
    EXPECT_EQ(ds->attribute("Extended Properties"), " DSN=TALLEX2-LCK");
    EXPECT_EQ(ds->attribute("Exclusive"), " 1");
    EXPECT_EQ(ds->attribute("Locale Identifier"), "1025");
    EXPECT_EQ(ds->attributes.size(), 11); // all but the path; the driver was not among them

    // The closing's form, for the host's own data source, with the password that must not stay.
    DataSources::registerFromAttributeText(
        "Tallex2", "", "Driver={Microsoft Access Driver (*.mdb)};Dbq=/data/2027.MDB;Uid=Admin;Pwd=s3cr3t!x");
    ds = DataSources::find("Tallex2");
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->driver, kDriver);
    EXPECT_EQ(ds->dataFile, "/data/2027.MDB");
    EXPECT_EQ(ds->attribute("Uid"), "Admin");
    EXPECT_EQ(ds->attribute("Pwd"), "");
}

// A path goes into an attribute text and comes out whole, whatever it holds; a plain path is
// written as it stands, so texts made before read the same.
TEST_F(DataSourcesTest, APathSurvivesTheAttributeTextWhole)
{
    struct Case
    {
        QString path;
        // An empty text here stands for "the same as path", so plain paths need no second copy.
        QString written; // "" when the path is written as it stands
    };
    const Case cases[] = {
        {"/data/Co2026.MDB", ""},
        {"/data/My Files/شركة النور 2026.MDB", ""},
        {"/data/Y;Z.MDB", "{/data/Y;Z.MDB}"},
        {"/data/semi;colon/DEMO_1.MDB", "{/data/semi;colon/DEMO_1.MDB}"},
        {"/data/Q;UID=evil;Extra=1.MDB", "{/data/Q;UID=evil;Extra=1.MDB}"},
        {"/data/a=b.MDB", "{/data/a=b.MDB}"},
        {"/data/{x.MDB", "{/data/{x.MDB}"},
        {"/data/x}.MDB", "{/data/x}}.MDB}"},
        {"/data/}};{a}}.MDB", "{/data/}}}};{a}}}}.MDB}"},
        {"/data/trailing blank.MDB ", "{/data/trailing blank.MDB }"},
        {"/data/line\nbreak.MDB", "{/data/line\nbreak.MDB}"},
        {"/بيانات;الشركة/{ملف}.MDB", "{/بيانات;الشركة/{ملف}}.MDB}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Plain paths come back unchanged. The cases show a path holding ";", "=", a brace, a
        // trailing blank or a line break wrapped in braces, with each "}" inside doubled:
        // "/data/x}.MDB" becomes "{/data/x}}.MDB}".
        const QString value = DataSources::attributeValue(c.path);
        EXPECT_EQ(value, c.written.isEmpty() ? c.path : c.written);
        // Fields on both sides, as the wizard and the closing write them.
        const QString text =
            "Driver={" + kDriver + "};Extended Properties= DSN=X;DBQ=" + value + ";Exclusive = 1;UID=SA";
        // DBQ sits between fields, so a braced value has to end exactly at its closing brace or
        // the following fields would be swallowed or split.
        DataSources::registerFromAttributeText("X", "", text);
        const auto ds = DataSources::find("X");
        ASSERT_TRUE(ds);
        EXPECT_EQ(ds->dataFile, c.path);
        EXPECT_EQ(ds->driver, kDriver);
        EXPECT_EQ(
            ds->attributes,
            (platform::KeyValueList{{"Extended Properties", " DSN=X"}, {"Exclusive", " 1"}, {"UID", "SA"}}));
        // parseAttributes reads the same fields.
        const platform::KeyValueList fields = DataSources::parseAttributes(text);
        // The five fields are Driver, Extended Properties, DBQ, Exclusive and UID; parseAttributes
        // keeps DBQ, at index 2, with its braces removed and "}}" turned back into "}".
        ASSERT_EQ(fields.size(), 5);
        EXPECT_EQ(fields.at(2), (std::pair<QString, QString>{"DBQ", c.path}));
    }
    // A brace never closed is read as before: the value runs to the next ';'.
    DataSources::registerFromAttributeText("X", kDriver, "DBQ={/a.MDB;UID=SA");
    EXPECT_EQ(DataSources::dataFile("X"), "{/a.MDB");
    EXPECT_EQ(DataSources::find("X")->attribute("UID"), "SA");
}

TEST_F(DataSourcesTest, NoPasswordIsEverStored)
{
    // Four spellings of a password key, including a lower-case one and the Jet form; only UID may
    // survive.
    DataSources::registerSource("A", kDriver, "/a.MDB",
                                {{"PWD", "first-secret"},
                                 {"pwd", "second-secret"},
                                 {"Password", "third-secret"},
                                 {"Jet OLEDB:Database Password", "fourth-secret"},
                                 {"UID", "sa"}});
    DataSources::registerFromAttributeText("B", kDriver, "Dbq=/b.MDB;Pwd=fifth-secret;PASSWORD=sixth-secret");
    const QByteArray bytes = fileBytes();
    ASSERT_FALSE(bytes.isEmpty());
    // The raw bytes of the file are searched, so none of the six secrets may reach the disk under
    // any key.
    EXPECT_FALSE(bytes.contains("secret")) << bytes.toStdString();
    EXPECT_EQ(DataSources::find("A")->attributes, (platform::KeyValueList{{"UID", "sa"}}));
}

TEST_F(DataSourcesTest, AnEmptyNameIsRefused)
{
    try {
        // A name of one blank counts as empty: error 5, and nothing is registered.
        DataSources::registerSource(" ", kDriver, "/a.MDB", {});
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 5);
    }
    EXPECT_TRUE(DataSources::names().isEmpty());
}

} // namespace

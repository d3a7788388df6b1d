// Shared helpers of the data layer's tests: fresh data files and the peer process.
#pragma once

#include "platform/core/error.h"
#include "platform/data/data.h"
#include "testkit/testkit.h"
#include <QProcess>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace datatest {

// A new data file in its own folder with the schema given.
inline std::shared_ptr<platform::Connection> makeFile(const QString& path, const QString& schema)
{
    platform::OpenOptions o;
    o.create = true;
    auto cnn = platform::Connection::open(path, o);
    if (!schema.isEmpty()) cnn->executeScript(schema);
    return cnn;
}

// Runs the peer program once and gives its first line of output.
inline QString peer(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(DATA_TEST_PEER), args);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("timeout");
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

// A peer that holds a connection to the file until it is destroyed.
class HoldingPeer
{
public:
    explicit HoldingPeer(const QString& file)
    {
        m_p.start(QStringLiteral(DATA_TEST_PEER), {QStringLiteral("hold"), file});
        m_p.waitForReadyRead(20000);
        m_answer = QString::fromLocal8Bit(m_p.readLine()).trimmed();
    }
    ~HoldingPeer()
    {
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(20000)) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }
    const QString& answer() const { return m_answer; }

private:
    QProcess m_p;
    QString m_answer;
};

// Expects fn to raise platform::Error with the number given; gives the description.
inline QString expectError(int number, const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), number) << e.description().toStdString();
        return e.description();
    }
    ADD_FAILURE() << "no error raised, expected " << number;
    return {};
}

inline int64_t count(platform::Connection& c, const QString& table)
{
    return c.scalar(QStringLiteral("SELECT count(*) FROM ") + platform::Catalog::quoteIdentifier(table))
        .asLong();
}

} // namespace datatest

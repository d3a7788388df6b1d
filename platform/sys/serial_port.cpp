// SerialPort over QSerialPort, and the mapping of port numbers to devices.
#include "platform/sys/serial_port.h"

#include "platform/core/error.h"

#include <QMap>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>

namespace platform {

namespace {

constexpr int ErrInvalidPort = 8002;
constexpr int ErrPortAlreadyOpen = 8005;
constexpr int ErrPortOpenFailed = 8010;
constexpr int ErrPortNotOpen = 8012;
constexpr int ErrInvalidProperty = 380;

// A function-local static, built on first use and shared by every SerialPort in the process.
QMap<int, QString>& mappedDevices()
{
    static QMap<int, QString> map;
    return map;
}

// Every failure in this file leaves through here as a platform::Error with the source
// "SerialPort"; it never returns.
[[noreturn]] void raise(int number, const QString& what)
{
    throw Error(number, what, QStringLiteral("SerialPort"));
}

} // namespace

// Resolves a port in three steps: an explicit mapping wins, else the 1-based index into the sorted
// list of available devices, else a ttyS name one lower. Example: with ttyUSB0 and ttyS0 listed,
// sorting gives ttyS0 then ttyUSB0, so port 2 is ttyUSB0 and port 5 is /dev/ttyS4.
QString serialPortDevice(int portNumber)
{
    const QString mapped = mappedDevices().value(portNumber);
    if (!mapped.isEmpty()) return mapped;
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices.append(info.systemLocation());
    // Sorting keeps the numbering the same whatever order the system lists its ports in.
    std::sort(devices.begin(), devices.end());
    if (portNumber >= 1 && portNumber <= devices.size()) return devices.at(portNumber - 1);
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
}

void setSerialPortDevice(int portNumber, const QString& device)
{
    if (device.isEmpty())
        mappedDevices().remove(portNumber);
    else
        mappedDevices().insert(portNumber, device);
}

SerialPort::SerialPort(QObject* parent) : QObject(parent) {}

SerialPort::~SerialPort() = default;

void SerialPort::setCommPort(int portNumber)
{
    // The range is checked before the open state, so an out-of-range number raises 8002 even on an
    // open port.
    if (portNumber < 1 || portNumber > 16) raise(ErrInvalidPort, QStringLiteral("Invalid port number"));
    if (portOpen()) raise(ErrPortAlreadyOpen, QStringLiteral("Port already open"));
    m_port = portNumber;
}

void SerialPort::setSettings(const QString& settings)
{
    // All four fields are validated before anything is stored, so a rejected string leaves the
    // previous settings in place. Example: "300,N,8,1" passes; "300,X,8,1" or "300,N,9,1" raise
    // 380.
    const QStringList parts = settings.split(QLatin1Char(','));
    bool ok = parts.size() == 4;
    // Only checks that the baud is an integer; its value is not range-checked.
    if (ok) parts.at(0).trimmed().toInt(&ok);
    // contains() alone would accept an empty field or a run such as "OE", so the length test
    // demands exactly one letter.
    if (ok)
        ok = QStringLiteral("NOEMS").contains(parts.at(1).trimmed().toUpper()) &&
             parts.at(1).trimmed().size() == 1;
    if (ok) {
        const int bits = parts.at(2).trimmed().toInt(&ok);
        ok = ok && bits >= 5 && bits <= 8;
    }
    if (ok) {
        const QString stop = parts.at(3).trimmed();
        ok = stop == QLatin1String("1") || stop == QLatin1String("1.5") || stop == QLatin1String("2");
    }
    if (!ok) raise(ErrInvalidProperty, QStringLiteral("Invalid property value"));
    m_settings = settings;
    // On an open port only the baud is applied at once; parity, data bits and stop bits take
    // effect at the next opening.
    if (m_serial) {
        m_serial->setBaudRate(parts.at(0).trimmed().toInt());
    }
}

bool SerialPort::portOpen() const
{
    return m_serial && m_serial->isOpen();
}

void SerialPort::setPortOpen(bool open)
{
    // Closing a port that is already closed is silently accepted; opening one already open raises
    // 8005.
    if (open == portOpen()) {
        if (open) raise(ErrPortAlreadyOpen, QStringLiteral("Port already open"));
        return;
    }
    if (!open) {
        m_serial->close();
        m_serial.reset();
        m_buffer.clear();
        return;
    }
    // m_settings has passed setSettings or is the default, so the four fields read below are
    // there.
    const QStringList parts = m_settings.split(QLatin1Char(','));
    auto serial = std::make_unique<QSerialPort>();
    const QString device = serialPortDevice(m_port);
    serial->setPortName(device);
    serial->setBaudRate(parts.at(0).trimmed().toInt());
    // Parity comes from the field's first letter: O, E, M or S, anything else meaning none.
    switch (parts.at(1).trimmed().toUpper().at(0).toLatin1()) {
    case 'O':
        serial->setParity(QSerialPort::OddParity);
        break;
    case 'E':
        serial->setParity(QSerialPort::EvenParity);
        break;
    case 'M':
        serial->setParity(QSerialPort::MarkParity);
        break;
    case 'S':
        serial->setParity(QSerialPort::SpaceParity);
        break;
    default:
        serial->setParity(QSerialPort::NoParity);
    }
    // Data bits 5 to 8 map directly onto the numeric values of QSerialPort::DataBits.
    serial->setDataBits(static_cast<QSerialPort::DataBits>(parts.at(2).trimmed().toInt()));
    const QString stop = parts.at(3).trimmed();
    serial->setStopBits(stop == QLatin1String("2")     ? QSerialPort::TwoStop
                        : stop == QLatin1String("1.5") ? QSerialPort::OneAndHalfStop
                                                       : QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    // The device stays in a local until it opens, so a failed open raises with m_serial still
    // empty and the port still closed.
    if (!serial->open(QIODevice::ReadWrite))
        raise(ErrPortOpenFailed,
              QStringLiteral("Port open failed: %1: %2").arg(device, serial->errorString()));
    // A modem wants DTR raised; a device without modem-control lines refuses it harmlessly.
    serial->setDataTerminalReady(true);
    // Drops an error a refused DTR request may have left, so it does not linger on the freshly
    // opened port.
    serial->clearError();
    // Arrivals are moved into m_buffer before received() is emitted, so a handler already sees
    // them through inBufferCount() or input().
    connect(serial.get(), &QSerialPort::readyRead, this, [this] {
        fetch();
        emit received();
    });
    m_buffer.clear();
    m_serial = std::move(serial);
}

// Drains what the device holds into m_buffer; the count, input() and the discard all work from
// that buffer.
void SerialPort::fetch()
{
    if (m_serial) m_buffer += m_serial->readAll();
}

int SerialPort::inBufferCount()
{
    if (!portOpen()) raise(ErrPortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    fetch();
    return int(m_buffer.size());
}

void SerialPort::setInBufferCount(int count)
{
    if (!portOpen()) raise(ErrPortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    if (count != 0) raise(ErrInvalidProperty, QStringLiteral("Invalid property value"));
    // Fetching first makes bytes Qt has already read go with the rest, then the driver's own input
    // queue is cleared as well.
    fetch();
    m_serial->clear(QSerialPort::Input);
    m_buffer.clear();
}

void SerialPort::output(const QString& text)
{
    if (!portOpen()) raise(ErrPortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    m_serial->write(text.toLatin1());
    // flush() writes the bytes out now rather than when the event loop next runs.
    m_serial->flush();
}

QString SerialPort::input()
{
    if (!portOpen()) raise(ErrPortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    fetch();
    // An inputLen of 0 or below takes everything; otherwise at most inputLen bytes. Example: with
    // "HELLO" waiting and inputLen 2, the call answers "HE" and leaves "LLO".
    const qsizetype n = m_inputLen <= 0 ? m_buffer.size() : std::min<qsizetype>(m_inputLen, m_buffer.size());
    const QString text = QString::fromLatin1(m_buffer.left(n));
    m_buffer.remove(0, n);
    return text;
}

} // namespace platform

// SerialPort: the serial communications control that drives a modem (port number, line settings,
// open and close, waiting input, send, take), over Qt SerialPort, with the port numbers mapped to
// the machine's serial devices.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QSerialPort;

namespace platform {

// The serial device that port number n (1 for COM1) stands for. By default the n-th serial port
// the machine lists (by device name), else /dev/ttyS<n-1>. setSerialPortDevice() maps a number to
// a device of the caller's choice (a pseudo-terminal in tests); an empty device restores the
// default.
QString serialPortDevice(int portNumber);
void setSerialPortDevice(int portNumber, const QString& device);

// The classic control's operations. Errors raise platform::Error: 8002 for an invalid port number,
// 8005 for a port already open, 8010 for a device that cannot be opened (missing or in use), 8012
// for an operation that needs an open port, 380 for invalid line settings. Modem-control lines are
// raised when the device has them and passed over when it refuses them (a pseudo-terminal).
class SerialPort : public QObject
{
    Q_OBJECT
public:
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    int commPort() const { return m_port; }
    void setCommPort(int portNumber);
    // "baud,parity,data bits,stop bits", for example "300,N,8,1".
    QString settings() const { return m_settings; }
    void setSettings(const QString& settings);
    // How many characters input() takes; 0 takes all that are waiting.
    int inputLen() const { return m_inputLen; }
    void setInputLen(int length) { m_inputLen = length; }

    bool portOpen() const;
    void setPortOpen(bool open);

    // Characters received and not yet taken; setting 0 discards them.
    int inBufferCount();
    void setInBufferCount(int count);
    // Sends the text (Latin-1, as the control sent its strings to the modem).
    void output(const QString& text);
    // Takes the waiting text (inputLen characters, or all when it is 0).
    QString input();

signals:
    // Characters arrived.
    void received();

private:
    void fetch();
    std::unique_ptr<QSerialPort> m_serial;
    QByteArray m_buffer;
    QString m_settings = QStringLiteral("9600,N,8,1");
    int m_port = 1;
    int m_inputLen = 0;
};

} // namespace platform

/*
 * Declares the pipe wrapper and the exception its calls throw. EInOutError keeps the QString
 * message next to the std::string held by std::runtime_error, so callers get the text back without
 * converting it.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

class QIODevice;

class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

// An anonymous pipe whose ends can be given to a child and read without ever blocking.
class TPJPipe {
public:
    explicit TPJPipe(bool inheritable = true, quint32 size = 0);
    ~TPJPipe();
    TPJPipe(const TPJPipe &) = delete;
    TPJPipe &operator=(const TPJPipe &) = delete;

    int ReadHandle() const { return readFd_; }
    int WriteHandle() const { return writeFd_; }
    bool Inheritable() const { return inheritable_; }

    quint32 AvailableDataSize() const;
    bool ReadData(void *buffer, quint32 bufferSize, quint32 &bytesRead);
    QByteArray ReadBytes(quint32 count = 0);
    void CopyToStream(QIODevice &stream, quint32 count = 0);
    void CopyFromStream(QIODevice &stream, quint32 count = 0);
    quint32 WriteData(const void *buffer, quint32 bufferSize);
    void WriteBytes(const QByteArray &bytes);
    void CloseWriteHandle();

private:
    // Each descriptor is -1 once closed or never opened. The object owns both and cannot be
    // copied, so each one is closed by exactly one destructor.
    int readFd_ = -1;
    int writeFd_ = -1;
    bool inheritable_ = true;
};

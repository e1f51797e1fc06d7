#pragma once

#include <QByteArray>

// The last bytes a child wrote, kept for diagnosing its failure: older bytes fall off the front
// once the limit is reached, so a talkative child never grows memory.
class OutputTail {
public:
    static constexpr qsizetype kDefaultLimit = 64 * 1024;

    explicit OutputTail(qsizetype limit = kDefaultLimit) : limit_(limit) {}

    void append(const QByteArray &bytes);
    const QByteArray &bytes() const { return bytes_; }

private:
    qsizetype limit_;
    QByteArray bytes_;
};

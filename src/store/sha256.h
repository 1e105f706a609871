#pragma once

#include <QByteArray>
#include <memory>

namespace gb::store {

// SHA-256 of a stream of bytes, as sha256sum computes it.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void addData(const char *data, qsizetype size);
    void addData(const QByteArray &bytes) { addData(bytes.constData(), bytes.size()); }
    // The digest as 64 lower-case hex digits; the object starts anew afterwards.
    QByteArray hexResult();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace gb::store

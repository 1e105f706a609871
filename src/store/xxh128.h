#pragma once

#include <QByteArray>
#include <memory>

namespace gb::store {

// XXH3's 128-bit hash of a stream of bytes, as xxh128sum computes it: a check against damage
// (a bad disk, a copy cut short, a file changed by hand) at the speed of reading from memory.
class Xxh128 {
public:
    Xxh128();
    ~Xxh128();
    Xxh128(const Xxh128 &) = delete;
    Xxh128 &operator=(const Xxh128 &) = delete;

    void addData(const char *data, qsizetype size);
    void addData(const QByteArray &bytes) { addData(bytes.constData(), bytes.size()); }
    // The digest as 32 lower-case hex digits; the object starts anew afterwards.
    QByteArray hexResult();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace gb::store

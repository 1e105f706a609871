/*
 * Wraps the xxHash streaming XXH3 128-bit state. Data is fed in pieces through addData, and
 * hexResult returns the 32-character hex digest.
 */
#include "store/xxh128.h"

#include <xxhash.h>

#include <new>

namespace gb::store {

struct Xxh128::State {
    XXH3_state_t *state = nullptr;
};

Xxh128::Xxh128() : m_state(std::make_unique<State>()) {
    m_state->state = XXH3_createState();
    if (!m_state->state)
        throw std::bad_alloc();
    XXH3_128bits_reset(m_state->state);
}

Xxh128::~Xxh128() {
    XXH3_freeState(m_state->state);
}

void Xxh128::addData(const char *data, qsizetype size) {
    XXH3_128bits_update(m_state->state, data, size_t(size));
}

QByteArray Xxh128::hexResult() {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(m_state->state));
    // The state is reset after each digest, so the next addData starts a fresh hash instead of
    // extending this one.
    XXH3_128bits_reset(m_state->state);
    return QByteArray(reinterpret_cast<const char *>(canonical.digest), int(sizeof canonical.digest)).toHex();
}

} // namespace gb::store

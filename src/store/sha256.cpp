/*
 * Computes SHA-256 with OpenSSL's EVP interface, keeping the EVP context in a private struct so
 * the header needs no OpenSSL include. Bytes go in through addData in any number of pieces, and
 * hexResult finalises, hex-encodes and re-initialises the context for the next stream.
 */
#include "store/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace gb::store {

struct Sha256::Context {
    EVP_MD_CTX *ctx = nullptr;
};

Sha256::Sha256() : m_context(std::make_unique<Context>()) {
    m_context->ctx = EVP_MD_CTX_new();
    if (!m_context->ctx || EVP_DigestInit_ex(m_context->ctx, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(m_context->ctx);
}

void Sha256::addData(const char *data, qsizetype size) {
    EVP_DigestUpdate(m_context->ctx, data, size_t(size));
}

QByteArray Sha256::hexResult() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->ctx, digest, &length);
    EVP_DigestInit_ex(m_context->ctx, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}

} // namespace gb::store

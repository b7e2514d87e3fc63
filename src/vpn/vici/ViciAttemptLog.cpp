/*
 * Maps one daemon log line to a TunnelFailure by searching it for the fixed phrases in a table.
 * The first row whose text occurs anywhere in the line decides the failure's kind and whether the
 * server refused.
 */
#include "vpn/vici/ViciAttemptLog.h"

#include <array>

namespace {

using Kind = TunnelFailure::Kind;

// One table row: the substring to look for, the failure kind it means, and whether the server
// rather than this side did the refusing.
struct Pattern
{
    const char *text;
    Kind kind;
    bool refusedByServer;
};

// This side's checks of the server's certificate come first: after refusing it, this side tells
// the server that authentication failed, in words close to the server's own refusal.
constexpr std::array patterns{
    Pattern{"constraint check failed", Kind::certificateRejected, false},
    Pattern{"no trusted RSA public key found", Kind::certificateRejected, false},
    Pattern{"no trusted ECDSA public key found", Kind::certificateRejected, false},
    Pattern{"no trusted ED25519 public key found", Kind::certificateRejected, false},
    Pattern{"no issuer certificate found", Kind::certificateRejected, false},
    Pattern{"certificate was revoked", Kind::certificateRejected, false},
    Pattern{"not within validity period", Kind::certificateRejected, false},
    Pattern{"EAP authentication failed", Kind::authenticationFailed, true},
    Pattern{"received AUTHENTICATION_FAILED notify", Kind::authenticationFailed, true},
    Pattern{"received NO_PROPOSAL_CHOSEN notify", Kind::tunnelRefused, true},
};

} // namespace

std::optional<TunnelFailure> ViciAttemptLog::failureFrom(const QByteArray &line)
{
    // Rows are tried in table order and the search stops at the first hit, so a line holding two
    // phrases takes the earlier row. Matching is a case-sensitive substring test.
    for (const Pattern &pattern : patterns) {
        if (line.contains(pattern.text)) {
            TunnelFailure failure;
            failure.kind = pattern.kind;
            failure.refusedByServer = pattern.refusedByServer;
            // The whole raw line, decoded as UTF-8, goes into the detail.
            failure.detail = QStringLiteral("the IKE daemon logged: ") + QString::fromUtf8(line);
            return failure;
        }
    }
    return std::nullopt;
}

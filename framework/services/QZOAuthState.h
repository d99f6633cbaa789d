#pragma once

#include <QString>

// The "state" of an OAuth 2 login: fresh and unguessable for each login, compared without
// revealing through timing how much of a guess was right.
namespace QZOAuthState {

// 128 random bits, URL-safe Base64 without padding.
QString makeState();
bool statesMatch(const QString& expected, const QString& received);

} // namespace QZOAuthState

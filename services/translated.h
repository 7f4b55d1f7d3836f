// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace services {

// A text in the user's language, where a translation of it is installed,
// and as written otherwise. Spelled as Qt's translate(context, text), which
// is how lupdate finds the texts: the context and the text must be string
// literals.
class Translated {
public:
    Translated(const char* context, const char* text);
    // The text with %1 to %9 replaced by the values in turn, in one pass:
    // a value that holds "%2" itself stays as it is.
    std::string With(std::initializer_list<std::string_view> values) const;
    operator std::string() const { return m_text; }

private:
    std::string m_text;
};

} // namespace services

// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "translated.h"

#include <QCoreApplication>

namespace services {

// Looks the text up once, when constructed, and fills its placeholders on request, leaving the
// stored text as it is.
Translated::Translated(const char* context, const char* text)
    : m_text(QCoreApplication::translate(context, text).toStdString())
{
}

std::string Translated::With(std::initializer_list<std::string_view> values) const
{
    std::string text;
    text.reserve(m_text.size());
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        const char next = i + 1 < m_text.size() ? m_text[i + 1] : '\0';
        // A next below '1', such as the '\0' after a final %, wraps to a huge index; %3 with two
        // values gives 2. Both fail the size check.
        const auto index = static_cast<std::size_t>(next - '1');
        if (m_text[i] == '%' && next >= '1' && next <= '9' && index < values.size()) {
            text += values.begin()[index];
            ++i;
        } else {
            text += m_text[i];
        }
    }
    return text;
}

} // namespace services

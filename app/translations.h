// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QLocale>

namespace app {

// Installs the program's translations into the user's language, and Qt's
// own, so that the dialog's buttons speak it too. Either may be missing:
// what has none stays in English.
void InstallTranslations(const QLocale& locale = QLocale());

} // namespace app

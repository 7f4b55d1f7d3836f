// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

namespace {

// Ours are built into the program; Qt's come with Qt's translations
// package, where it is installed.
constexpr char kOwnTranslations[] = ":/translations";

void Install(const QLocale& locale, const QString& name, const QString& folder)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, name, "_", folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void InstallTranslations(const QLocale& locale)
{
    Install(locale, "qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    Install(locale, TIVRANE_NAME, kOwnTranslations);
}

} // namespace app

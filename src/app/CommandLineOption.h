// SPDX-License-Identifier: GPL-3.0-or-later
// Taking an option with a value ("--name VALUE" or "--name=VALUE", repeatable) out of the
// window's command line, before the rest is joined into the project's name.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tamrel::gui {

// Removes every occurrence of option with its value from args and hands each value to
// accept, which returns an error text for a value it refuses (empty when it takes it). False,
// with error set, for a missing value or a refused one.
bool takeOptionValues(QStringList& args, const QString& option, const QString& missingValue,
                      const std::function<QString(const QString&)>& accept, QString& error);

}  // namespace tamrel::gui

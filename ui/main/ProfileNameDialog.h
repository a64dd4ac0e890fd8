#pragma once

#include <QString>

#include <optional>

class QWidget;

// Asks for a profile's name (new, renamed or duplicated) in a dialog of the program's look;
// nothing when the user cancels.
std::optional<QString> AskProfileName(QWidget* parent, const QString& title, const QString& label,
                                      const QString& initial);

#pragma once

#include <QCoroTask>
#include <optional>

class AppDialog;
class Navigator;
class TextFormField;

// Shows `dialog` over `navigator` with the focus in `field` (its text selected when `toutSelectionner`); the
// number the dialog closes with, none when it closes with nothing.
QCoro::Task<std::optional<double>> attendreUnNombre(
    Navigator* navigator, AppDialog* dialog, TextFormField* field, bool toutSelectionner = false);

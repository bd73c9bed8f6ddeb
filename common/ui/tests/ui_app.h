// The GUI application of the test program, and helpers for answering modal
// dialogs with a queued click.
#pragma once

#include <QString>

#include <functional>

class QWidget;

// Makes the application object once.
void EnsureApp();

// Runs ACT on the next modal dialog that opens (queued on the event loop, so
// that it runs while the dialog is shown).
void OnNextModal(std::function<void(QWidget* dialog)> act);

// Clicks the button named ID (its control number) in DIALOG.
void ClickControl(QWidget* dialog, int id);

// Saves DIALOG's picture as <test binary folder>/NAME.png; false on failure.
bool SaveScreenshot(QWidget* dialog, const QString& name);

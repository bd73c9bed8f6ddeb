// What every screenshot of a window checks beside the picture: no label
// shows a mnemonic "&" as a character.  A label's "&x" underlines x and
// moves the focus only when the label has a buddy; without one the "&" is
// drawn as it stands.
#pragma once

#include <QLabel>
#include <QTextDocument>
#include <QWidget>

#include <string>
#include <vector>

namespace label_check {

// True when TEXT holds an "&" that is not the first of "&&".
inline bool HasLoneAmpersand(const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (i + 1 < text.size() && text[i + 1] == '&') {
      ++i;
      continue;
    }
    return true;
  }
  return false;
}

// The texts of WINDOW's labels (WINDOW itself included) that show a lone
// "&" and have no buddy.  Rich text is left out: there "&" begins an entity.
inline std::vector<std::string> LoneMnemonicLabels(QWidget* window) {
  std::vector<std::string> found;
  QList<QLabel*> labels = window->findChildren<QLabel*>();
  if (auto* self = qobject_cast<QLabel*>(window)) labels.prepend(self);
  for (QLabel* label : labels) {
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich && !label->buddy() && HasLoneAmpersand(text)) found.push_back(text.toStdString());
  }
  return found;
}

}  // namespace label_check

#pragma once

class QWidget;

namespace kit {
class SItemPanel;
}

// Makes a press and release on `child` (an edit inside a list row) also a press and release on
// the row, so a click on the edit selects the row and fires the row's click like a click beside
// it. The child keeps the mouse events for itself as well. Installing it twice adds nothing.
void ForwardClicksToRow(QWidget& child, kit::SItemPanel& row);

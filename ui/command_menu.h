#pragma once

#include <QString>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenuBar;

// A menu bar built from a description. Every item carries a command id and
// is findable by it (object name = the id); items can be enabled or greyed.
struct MenuItem {
    int command = 0;  // 0: a separator
    QString text;
};
struct MenuPopup {
    QString title;
    std::vector<MenuItem> items;
};

class CommandMenu {
  public:
    // Fills `bar`; choosing an item calls `onCommand` with its id.
    CommandMenu(QMenuBar* bar, const std::vector<MenuPopup>& popups,
                std::function<void(int)> onCommand);

    void enableItem(int command, bool enabled);
    bool isItemEnabled(int command) const;
    QAction* action(int command) const;

  private:
    std::map<int, QAction*> actions_;
};

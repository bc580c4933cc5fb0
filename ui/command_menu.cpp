/*
 * Builds the menus from their description and keeps a map from command id to action, which
 * enableItem and isItemEnabled look up; for an unknown id the first does nothing and the second
 * returns false.
 */
#include "ui/command_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ui/language.h"

CommandMenu::CommandMenu(QMenuBar* bar, const std::vector<MenuPopup>& popups,
                         std::function<void(int)> onCommand) {
    for (const MenuPopup& popup : popups) {
        QMenu* menu = bar->addMenu(uiText(popup.title));
        for (const MenuItem& item : popup.items) {
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(uiText(item.text));
            action->setObjectName(QString::number(item.command));
            int id = item.command;
            // The id is captured by value because `item` ends with the loop; with the bar as
            // context, the connection ends when the bar is destroyed.
            QObject::connect(action, &QAction::triggered, bar, [onCommand, id] { onCommand(id); });
            actions_[id] = action;
        }
    }
}

void CommandMenu::enableItem(int command, bool enabled) {
    if (QAction* a = action(command))
        a->setEnabled(enabled);
}

bool CommandMenu::isItemEnabled(int command) const {
    QAction* a = action(command);
    return a != nullptr && a->isEnabled();
}

QAction* CommandMenu::action(int command) const {
    auto it = actions_.find(command);
    return it != actions_.end() ? it->second : nullptr;
}

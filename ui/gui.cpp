#include "ui/gui.h"

#include <QApplication>
#include <QFile>
#include <clocale>

#include "app/application_model.h"
#include "core/messages.h"
#include "ui/argument_bytes.h"
#include "ui/main_frame.h"
#include "ui/parameter_dialogs.h"
#include "ui/pathweave_app.h"
#include "ui/platform.h"
#include "ui/qt_user_interface.h"

CPathweaveApp::CPathweaveApp() {
    // The application object has taken the desktop's language for the C
    // library; on a Czech desktop that means a decimal comma in everything
    // printed or read with it. The program's numbers keep the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    ui_ = std::make_unique<QtUserInterface>();
    model_ = std::make_unique<ApplicationModel>(ui_.get());
    ui_->setModel(model_.get());
    // Messages of the core (segment files) become message boxes without an owner.
    previousSink_ = setMessageSink([](const std::string& caption, const std::string& text) {
        messageBox(nullptr, QString::fromStdString(text), QString::fromStdString(caption));
    });
    previousFactory_ = setParameterDialogFactory(&factory_);
}

CPathweaveApp::~CPathweaveApp() {
    exitInstance();
    setParameterDialogFactory(previousFactory_);
    setMessageSink(previousSink_);
}

void CPathweaveApp::initInstance(const QString& projectPath) {
    frame_ = std::make_unique<CMainFrame>(*model_);
    factory_.setOwner(frame_.get());
    ui_->setFrame(frame_.get());
    // The first rebuild creates the tool windows; they appear once the main
    // window is up and they have their places beside it.
    ui_->holdToolWindows(true);
    model_->rebuild(false);
    frame_->setGeometry(ui_->mainWindowArea());
    frame_->show();
    ui_->placeToolWindows();
    ui_->holdToolWindows(false);
    // Where the user left the windows last time, and the view mode.
    frame_->restoreSettings();
    frame_->activateWindow();
    frame_->view().setFocus();
    if (!projectPath.isEmpty())
        frame_->openProject(projectPath);
}

void CPathweaveApp::exitInstance() {
    if (!model_)
        return;
    model_->shutdown();
    frame_.reset();
    model_.reset();
    ui_.reset();
}

int runGui(QApplication& app, const QString& projectPath) {
    CPathweaveApp pathweave;
    pathweave.initInstance(projectPath);
    int status = app.exec();
    pathweave.exitInstance();
    return status;
}

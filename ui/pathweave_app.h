#pragma once

#include <QString>
#include <memory>

#include "core/messages.h"
#include "ui/parameter_dialogs.h"

class ApplicationModel;
class CMainFrame;
class QtUserInterface;

// The desktop program: the one model, its Qt user interface and the main
// frame. Start-up opens the frame, builds the tool windows beside it and
// loads a project if one was named; the end shuts the model down before the
// windows go.
class CPathweaveApp {
  public:
    CPathweaveApp();
    ~CPathweaveApp();
    CPathweaveApp(const CPathweaveApp&) = delete;
    CPathweaveApp& operator=(const CPathweaveApp&) = delete;

    void initInstance(const QString& projectPath);
    void exitInstance();

    ApplicationModel& model() const { return *model_; }
    QtUserInterface& ui() const { return *ui_; }
    CMainFrame& frame() const { return *frame_; }

  private:
    std::unique_ptr<QtUserInterface> ui_;
    std::unique_ptr<ApplicationModel> model_;
    std::unique_ptr<CMainFrame> frame_;
    QtParameterDialogFactory factory_;
    ParameterDialogFactory* previousFactory_ = nullptr;
    MessageSink previousSink_;
};

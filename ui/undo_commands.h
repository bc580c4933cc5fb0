#pragma once

#include <QString>
#include <QUndoStack>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/model_changes.h"

class ConfigInterface;

// Undo and redo of every change to the model, on Qt's undo stack. The model
// reports each change with its content before and after (app/model_changes.h);
// a step puts one of the two back. Parameter edits in the filters' windows
// are steps of their own: the filter's stored parameters before and after.
// Consecutive edits of one field (a name, a parameter) merge into one step.
class ModelUndo : public ModelChangeListener {
  public:
    explicit ModelUndo(ApplicationModel& model);
    ~ModelUndo() override;
    ModelUndo(const ModelUndo&) = delete;
    ModelUndo& operator=(const ModelUndo&) = delete;

    QUndoStack& stack() { return stack_; }
    ApplicationModel& model() { return model_; }
    // Called after every change of the history or of the unsaved state.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    void modelChanged(const ModelChange& change) override;
    void modelSaved() override;
    void modelReplaced() override;

    // Runs `edit` (which changes `filter`'s parameters, field `field`) and
    // records it as one step when the stored parameters changed.
    void recordParameterEdit(ConfigInterface& filter, int field, const std::function<void()>& edit);

    // The history of the process's window (null when none), for the
    // parameter windows, which know only their filter.
    static ModelUndo* current();

  private:
    friend class ModelStateCommand;
    friend class ParameterCommand;
    void notify();

    ApplicationModel& model_;
    QUndoStack stack_;
    std::function<void()> onChange_;
    bool applying_ = false;  // an undo or redo is putting content back
};

// Runs a parameter edit through the window's history when there is one.
void applyParameterEdit(ConfigInterface& filter, int field, const std::function<void()>& edit);

// The stored parameters of a filter (its archive body) and setting them back.
std::vector<uint8_t> parameterBytes(ConfigInterface& filter);
void setParameterBytes(ConfigInterface& filter, const std::vector<uint8_t>& bytes);

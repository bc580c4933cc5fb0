/*
 * Records model changes and filter parameter edits as steps on a Qt undo stack and puts content
 * back on undo and redo. A step is pushed after its change has been made, so its first redo() does
 * nothing. While a step is being applied, applying_ is set and nothing new is recorded. Parameter
 * windows come in through applyParameterEdit(), which finds the history through
 * ModelUndo::current() and runs the edit directly when there is none.
 */
#include "ui/undo_commands.h"

#include <QCoreApplication>
#include <QUndoCommand>

#include "filters/config_interface.h"

namespace {

// Returned by reference so that callers can assign to it. The ModelUndo constructed last holds the
// slot.
ModelUndo*& currentSlot() {
    static ModelUndo* current = nullptr;
    return current;
}

// Qt tries to merge two commands only when their ids are equal, which is what makes the
// static_casts in mergeWith() valid. A new command class needs an id of its own.
enum CommandId { StateCommandId = 1, ParameterCommandId = 2 };

}  // namespace

// One change of the model's content: which objects it holds, in which order,
// with which names, colours, ids and paths.
class ModelStateCommand : public QUndoCommand {
  public:
    ModelStateCommand(ModelUndo& owner, const ModelChange& change)
        : QUndoCommand(QString::fromStdString(change.description)),
          owner_(owner),
          change_(change) {}

    int id() const override { return StateCommandId; }
    bool mergeWith(const QUndoCommand* other) override {
        auto* next = static_cast<const ModelStateCommand*>(other);
        if (change_.mergeKey.empty() || next->change_.mergeKey != change_.mergeKey)
            return false;
        // The earlier `before` is kept and the later `after` taken over: a name going from A to AB
        // and then to ABC becomes one step from A to ABC. If the edits cancel out, the step is
        // marked obsolete and Qt drops it.
        change_.after = next->change_.after;
        setObsolete(sameContent(change_.before, change_.after));
        return true;
    }
    void undo() override { put(change_.before); }
    void redo() override {
        // Pushed after the model made the change itself.
        if (first_) {
            first_ = false;
            return;
        }
        put(change_.after);
    }

  private:
    void put(const ProjectData& state) {
        owner_.applying_ = true;
        restoreModelState(owner_.model_, state);
        owner_.applying_ = false;
    }

    ModelUndo& owner_;
    ModelChange change_;
    bool first_ = true;
};

// One edit of a filter's parameters.
class ParameterCommand : public QUndoCommand {
  public:
    ParameterCommand(ModelUndo& owner, ConfigInterface& filter, int field,
                     std::vector<uint8_t> before, std::vector<uint8_t> after)
        : QUndoCommand(QCoreApplication::translate("ModelUndo", "Změna parametru filtru")),
          owner_(owner),
          held_(filter.asFilter()),
          filter_(filter),
          field_(field),
          before_(std::move(before)),
          after_(std::move(after)) {}

    int id() const override { return ParameterCommandId; }
    bool mergeWith(const QUndoCommand* other) override {
        // Filters are compared by address, so equal settings in two different filters never merge.
        auto* next = static_cast<const ParameterCommand*>(other);
        if (&next->filter_ != &filter_ || next->field_ != field_)
            return false;
        after_ = next->after_;
        setObsolete(before_ == after_);
        return true;
    }
    void undo() override { put(before_); }
    void redo() override {
        if (first_) {
            first_ = false;
            return;
        }
        put(after_);
    }

  private:
    // The order matters: the parameters come first, then an open window is brought in line with
    // them, and cached results are dropped before the redraw is requested, or the old ones could
    // be drawn.
    void put(const std::vector<uint8_t>& bytes) {
        owner_.applying_ = true;
        setParameterBytes(filter_, bytes);
        if (ParameterDialog* dialog = filter_.dialog()) {
            filter_.exchangeData(*dialog, true);
            dialog->refreshControls();
        }
        if (filter_.caches())
            filter_.caches()->invalidateAll();
        owner_.model_.noteChange();
        owner_.model_.ui().scheduleRedraw();
        owner_.applying_ = false;
    }

    ModelUndo& owner_;
    RefCounterHolder<Filter> held_;  // the filter lives as long as its steps
    ConfigInterface& filter_;
    int field_;
    std::vector<uint8_t> before_;
    std::vector<uint8_t> after_;
    bool first_ = true;
};

ModelUndo::ModelUndo(ApplicationModel& model) : model_(model) {
    model_.setChangeListener(this);
    currentSlot() = this;
    QObject::connect(&stack_, &QUndoStack::cleanChanged, [this](bool clean) {
        // Back at the saved content: nothing is unsaved any more.
        if (clean)
            model_.markUnmodified();
        notify();
    });
    QObject::connect(&stack_, &QUndoStack::indexChanged, [this](int) { notify(); });
}

// The listener and the slot are cleared only if they still point here, since a later ModelUndo may
// have taken them over.
ModelUndo::~ModelUndo() {
    if (model_.changeListener() == this)
        model_.setChangeListener(nullptr);
    if (currentSlot() == this)
        currentSlot() = nullptr;
    // onChange_ is declared after stack_ and so destroyed before it; a signal sent while the stack
    // is torn down would otherwise call a dead function.
    stack_.disconnect();
}

ModelUndo* ModelUndo::current() {
    return currentSlot();
}

void ModelUndo::notify() {
    if (onChange_)
        onChange_();
}

void ModelUndo::modelChanged(const ModelChange& change) {
    // A window refilled while content is put back may echo it; that is no step.
    if (applying_)
        return;
    stack_.push(new ModelStateCommand(*this, change));
    notify();
}

void ModelUndo::modelSaved() {
    stack_.setClean();
    notify();
}

// The steps hold content of the replaced project and must not be applied to the new one.
void ModelUndo::modelReplaced() {
    stack_.clear();
    notify();
}

void ModelUndo::recordParameterEdit(ConfigInterface& filter, int field,
                                    const std::function<void()>& edit) {
    // The edit still has to run while content is put back; it just leaves no step.
    if (applying_) {
        edit();
        return;
    }
    std::vector<uint8_t> before = parameterBytes(filter);
    edit();
    std::vector<uint8_t> after = parameterBytes(filter);
    if (after == before)
        return;
    // Noted before the push: a merge that cancels out can return the stack to its clean state, and
    // markUnmodified() must then come last.
    model_.noteChange();
    stack_.push(new ParameterCommand(*this, filter, field, std::move(before), std::move(after)));
    notify();
}

void applyParameterEdit(ConfigInterface& filter, int field, const std::function<void()>& edit) {
    if (ModelUndo* undo = ModelUndo::current())
        undo->recordParameterEdit(filter, field, edit);
    else
        edit();
}

// Writes the filter through the same serialize() that setParameterBytes() reads with; only the
// flag given to open() differs. Both pass the filter's current version, so the two agree on the
// layout.
std::vector<uint8_t> parameterBytes(ConfigInterface& filter) {
    MemoryArchiveDataSource target;
    ExtendedArchive archive;
    archive.open(&target, false);
    filter.serialize(archive, filter.version());
    return target.data();
}

void setParameterBytes(ConfigInterface& filter, const std::vector<uint8_t>& bytes) {
    MemoryArchiveDataSource source(bytes);
    ExtendedArchive archive;
    archive.open(&source, true);
    filter.serialize(archive, filter.version());
}

#pragma once

#include <string>

#include "app/project_file.h"

// How the windows learn of changes to the model, so that they can offer to
// undo them and mark unsaved work. Every operation of the model that can
// change what a project file holds runs inside a ChangeScope; when the
// outermost scope ends and the content differs from what it was at its start,
// the model counts one change and tells its listener the content before and
// after. Filter objects are shared between the two, not copied: a change
// swaps which objects the model holds, never what is inside them (parameter
// edits are reported separately by the parameter windows).

struct ModelChange {
    std::string description;  // Czech, for the undo menu
    // Two changes in a row with the same non-empty key (edits of one field)
    // may be merged into one step.
    std::string mergeKey;
    ProjectData before;
    ProjectData after;
};

class ModelChangeListener {
  public:
    virtual ~ModelChangeListener() = default;
    virtual void modelChanged(const ModelChange& change) = 0;
    // The content was written to the project's file.
    virtual void modelSaved() {}
    // The content was replaced as a whole (a project loaded, a new one begun).
    virtual void modelReplaced() {}
};

// Whether two contents are equal: the counters, the chains and block filters
// by object, the blocks and tracks field by field.
bool sameContent(const ProjectData& a, const ProjectData& b);

// Puts the model into exactly `state` (counters included), refreshes the tool
// windows and the display and counts one change; tells no listener.
void restoreModelState(ApplicationModel& model, const ProjectData& state);

// Marks one operation of the model; scopes nest, only the outermost reports.
class ChangeScope {
  public:
    ChangeScope(ApplicationModel& model, std::string description, std::string mergeKey = {});
    ~ChangeScope();
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

  private:
    ApplicationModel& model_;
    bool outermost_ = false;
    ModelChange change_;
};

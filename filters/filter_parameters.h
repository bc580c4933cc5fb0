#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/archive.h"
#include "filters/parameter_dialog.h"

// A configurable filter declares each of its parameters once, in a
// ParameterList: the control that edits it, how the dialog reads it, its
// valid range, the member that holds it and its place in the archive. The
// data exchange with the dialog, the archived body, the dialog's rows and
// the range checks all read that one list.

// One parameter as the windows and the checks see it.
struct ParameterDeclaration {
    enum class Type {
        Int,       // a whole number
        Unsigned,  // a whole number typed without a sign (kept in an int32_t)
        Float,     // a number, compared as a float
        Text,      // free text, no range
        Check      // a check box, no range
    };
    int controlId = 0;
    Type type = Type::Int;
    double min = 0.0;  // the valid range of the numbers, both ends included
    double max = 0.0;

    bool isNumber() const {
        return type == Type::Int || type == Type::Unsigned || type == Type::Float;
    }
    // Whether the dialog would take `value` (the numbers; anything else fits).
    // The same comparisons as the dialog's validation.
    bool accepts(double value) const {
        switch (type) {
            case Type::Int:
                return value >= static_cast<int32_t>(min) && value <= static_cast<int32_t>(max);
            case Type::Unsigned:
                return value >= 0 && value >= static_cast<uint32_t>(min) &&
                       value <= static_cast<uint32_t>(max);
            case Type::Float: {
                auto f = static_cast<float>(value);
                return std::isfinite(f) && f >= static_cast<float>(min) &&
                       f <= static_cast<float>(max);
            }
            case Type::Text:
            case Type::Check:
                break;
        }
        return true;
    }
};

// A parameter whose value no dialog could have produced, with that value.
struct OutOfRangeParameter {
    ParameterDeclaration declaration;
    double value = 0.0;
};

// The parameters of filter class F, in the order of the dialog's rows (which
// is also the order in which the dialog validates them).
template <class F>
class ParameterList {
  public:
    // The member holding a parameter: an int32_t for Int and Unsigned (and a
    // Check stored as 0 or 1), a float for Float, a string for Text, a bool
    // for a Check stored as one byte. The archive stores each member as its
    // type: four bytes, four bytes, a string, one byte.
    using Member = std::variant<int32_t F::*, float F::*, std::string F::*, bool F::*>;

    struct Entry {
        ParameterDeclaration declaration;
        Member member;
        int archiveOrder = 0;  // position among the archived parameters, from 0
    };

    ParameterList(std::initializer_list<Entry> entries) : entries_(entries) {
        for (const Entry& entry : entries_) {
            if (!fits(entry))
                throw std::logic_error("parameter declared with a member of another type");
            declarations_.push_back(entry.declaration);
        }
        archived_.assign(entries_.size(), kUnplaced);
        for (size_t i = 0; i < entries_.size(); ++i) {
            auto order = static_cast<size_t>(entries_[i].archiveOrder);
            if (order >= entries_.size() || archived_[order] != kUnplaced)
                throw std::logic_error("archive orders are not 0, 1, 2, ... once each");
            archived_[order] = i;
        }
    }

    const std::vector<ParameterDeclaration>& declarations() const { return declarations_; }

    // The archived body: every parameter in archive order.
    void serialize(F& filter, ExtendedArchive& archive) const {
        for (size_t i : archived_) {
            std::visit(
                [&](auto member) {
                    auto& value = filter.*member;
                    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
                        serializeString(archive, value);
                    else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>)
                        archive.serializeByte(value);
                    else
                        archive.serializeInt(value);
                },
                entries_[i].member);
        }
    }

    // Filter to dialog: every value, then the controls.
    void toDialog(const F& filter, ParameterDialog& dialog) const {
        for (const Entry& entry : entries_) {
            int id = entry.declaration.controlId;
            std::visit(
                [&](auto member) {
                    const auto& value = filter.*member;
                    using V = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<V, std::string>)
                        dialog.setText(id, value);
                    else if constexpr (std::is_same_v<V, bool>)
                        dialog.setCheck(id, value);
                    else if constexpr (std::is_same_v<V, float>)
                        dialog.setFloat(id, value);
                    else if (entry.declaration.type == ParameterDeclaration::Type::Check)
                        dialog.setCheck(id, value != 0);
                    else
                        dialog.setInt(id, value);
                },
                entry.member);
        }
        dialog.refreshControls();
    }

    // Dialog to filter: nothing changes unless every control reads and validates.
    void fromDialog(F& filter, ParameterDialog& dialog) const {
        if (!dialog.readControls())
            return;
        for (const Entry& entry : entries_) {
            int id = entry.declaration.controlId;
            std::visit(
                [&](auto member) {
                    auto& value = filter.*member;
                    using V = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<V, std::string>)
                        value = dialog.textValue(id);
                    else if constexpr (std::is_same_v<V, bool>)
                        value = dialog.checkValue(id);
                    else if constexpr (std::is_same_v<V, float>)
                        value = dialog.floatValue(id);
                    else if (entry.declaration.type == ParameterDeclaration::Type::Check)
                        value = dialog.checkValue(id) ? 1 : 0;
                    else
                        value = dialog.intValue(id);
                },
                entry.member);
        }
    }

    // The numbers that lie outside their valid range, in row order.
    std::vector<OutOfRangeParameter> outOfRange(const F& filter) const {
        std::vector<OutOfRangeParameter> found;
        for (const Entry& entry : entries_) {
            if (!entry.declaration.isNumber())
                continue;
            double value = std::visit(
                [&](auto member) -> double {
                    const auto& v = filter.*member;
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                        return 0.0;
                    else
                        return static_cast<double>(v);
                },
                entry.member);
            if (!entry.declaration.accepts(value))
                found.push_back({entry.declaration, value});
        }
        return found;
    }

  private:
    static constexpr size_t kUnplaced = SIZE_MAX;

    static bool fits(const Entry& entry) {
        using T = ParameterDeclaration::Type;
        switch (entry.declaration.type) {
            case T::Int:
            case T::Unsigned:
                return std::holds_alternative<int32_t F::*>(entry.member);
            case T::Float:
                return std::holds_alternative<float F::*>(entry.member);
            case T::Text:
                return std::holds_alternative<std::string F::*>(entry.member);
            case T::Check:
                return std::holds_alternative<bool F::*>(entry.member) ||
                       std::holds_alternative<int32_t F::*>(entry.member);
        }
        return false;
    }

    std::vector<Entry> entries_;
    std::vector<ParameterDeclaration> declarations_;
    std::vector<size_t> archived_;  // entry indices in archive order
};

#pragma once

#include <vector>

#include "core/archive.h"
#include "filters/config_interface.h"
#include "filters/filter_parameters.h"

// ConfigurableFilter<D>: what every configurable filter does the same way,
// worked out from the parameter list that class D declares as
//     static const ParameterList<D>& parameterList();
// copying for the archive, the archived body, the data exchange with the
// dialog and the range checks. D names itself, its family and its dialog.
template <class D>
class ConfigurableFilter : public ConfigInterface {
  public:
    Archivable* create() override { return new D(self()); }
    void destroyObject(Archivable* obj) override { delete obj; }
    void serialize(ExtendedArchive& archive, int /*version*/) override {
        D::parameterList().serialize(self(), archive);
    }
    void exchangeData(ParameterDialog& dialog, bool toDialog) override {
        if (toDialog)
            D::parameterList().toDialog(self(), dialog);
        else
            D::parameterList().fromDialog(self(), dialog);
    }
    const std::vector<ParameterDeclaration>& parameterDeclarations() const override {
        return D::parameterList().declarations();
    }
    std::vector<OutOfRangeParameter> parametersOutOfRange() const override {
        return D::parameterList().outOfRange(self());
    }

  private:
    D& self() { return static_cast<D&>(*this); }
    const D& self() const { return static_cast<const D&>(*this); }
};

#pragma once

#include <list>

#include "core/filter.h"
#include "core/ref_counter.h"

// An ordered chain of processing filters, each applied to the previous one's
// output. The chain holds its filters strongly; per-track chains share the
// filter objects of the global chains.
template <class T>
class ProcessingFiltersList : public RefCounter,
                              public std::list<RefCounterHolder<ProcessingFilter<T>>> {
  public:
    ~ProcessingFiltersList() override = default;

    void append(ProcessingFilter<T>* filter) { this->emplace_back(filter); }
};

using ProcessingFiltersListGPS = ProcessingFiltersList<GPSPoint>;

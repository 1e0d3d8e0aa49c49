#pragma once
// The File > Databases items of the reference tables the country data holds:
// IOTA, QSL managers, manager addresses and Club Log's country data.

namespace vellum {

class WindowHost;

/// Registers "&IOTA", "&QSL Managers" and "Manager Addresses" with the host; each
/// opens its editor over the program's country data, modal.
void RegisterReferenceEditors(WindowHost &host);

} // namespace vellum

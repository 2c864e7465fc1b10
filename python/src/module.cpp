/*
 * Builds the Python extension module: two constants, CaseError as a subclass of ValueError, then
 * what each of the three bind functions adds.
 */
#include "python/src/extension.hpp"

PYBIND11_MODULE(_canal, m) {
    m.doc() = "canal's case files, runs and reports, bound from the libraries of canal-sweep and canal-results";
    m.attr("__version__") = CANAL_VERSION;
    m.attr("built_canal") = CANAL_BUILT_PROGRAM;
    pybind11::register_exception<canal::python::CaseError>(m, "CaseError", PyExc_ValueError);
    canal::python::bindCase(m);
    canal::python::bindReport(m);
    canal::python::bindRun(m);
}

"""Runs a notebook headless from its first cell to its last, in a folder of
its own, with a kernel on this interpreter (which has the package on its
path); fails on the first cell that raises."""

import os
import sys
import tempfile

import nbclient
import nbformat
from jupyter_client.kernelspec import KernelSpecManager, NATIVE_KERNEL_NAME


class ThisInterpreter(KernelSpecManager):
    """The native kernel only, run by this interpreter, whatever kernels are installed."""

    def find_kernel_specs(self):
        return {NATIVE_KERNEL_NAME: ""}

    def get_kernel_spec(self, kernel_name):
        kernel = super().get_kernel_spec(NATIVE_KERNEL_NAME)
        kernel.argv = [sys.executable, "-m", "ipykernel_launcher", "-f", "{connection_file}"]
        return kernel


def main(path):
    notebook = nbformat.read(path, as_version=4)
    with tempfile.TemporaryDirectory(prefix="canal-notebook.") as folder:
        client = nbclient.NotebookClient(notebook, timeout=60, startup_timeout=60, kernel_name=NATIVE_KERNEL_NAME,
                                         resources={"metadata": {"path": folder}})
        client.kernel_manager_class.kernel_spec_manager_class = ThisInterpreter
        client.km = client.kernel_manager_class(kernel_name=NATIVE_KERNEL_NAME, kernel_spec_manager=ThisInterpreter())
        client.execute()
    executed = sum(1 for cell in notebook.cells if cell.cell_type == "code")
    print(f"{os.path.basename(path)}: {executed} code cells executed")


if __name__ == "__main__":
    main(sys.argv[1])

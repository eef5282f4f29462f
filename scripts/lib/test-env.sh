# Sourced by the scripts that run the tests or the benchmarks. Only they need these: WebKit's
# compositing assumes a GPU that a CI machine may not have, and the accessibility bus and Wayland are
# not there under the virtual X server (the accessibility test starts its own bus).
export WEBKIT_DISABLE_COMPOSITING_MODE=1
# The pages' sandbox needs user namespaces; only where they do not work is it turned off.
if bwrap --unshare-all --die-with-parent --bind / / true >/dev/null 2>&1; then
  echo "$(basename "$0"): user namespaces work here; pages run in WebKit's sandbox"
else
  echo "$(basename "$0"): user namespaces do not work here; WebKit's sandbox is turned off"
  export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
fi
export NO_AT_BRIDGE=1
export GDK_BACKEND=x11
export LIBGL_ALWAYS_SOFTWARE=1

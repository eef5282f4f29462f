# Sourced by the libraries that start something for the run. Each adds the step that ends it; the
# steps run when the sourcing shell exits, the last added first.
velmora_exit_steps=${velmora_exit_steps:-}

velmora_at_exit() {
  velmora_exit_steps="$1${velmora_exit_steps:+; $velmora_exit_steps}"
  trap "$velmora_exit_steps" EXIT
}

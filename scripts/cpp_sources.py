"""The C++ files of a source tree, for the checks that read them all
(scripts/check-format, tests/layers/check-layers). Python 3 standard library
only."""

import subprocess

SUFFIXES = (".cc", ".h")


def cpp_sources(root, folders):
    """The sorted paths from `root` (a pathlib.Path) of the .cc and .h files
    under `folders`: those git tracks when root is the top of a git
    checkout, else those a walk of the folders finds (an unpacked source
    tree has no .git)."""
    try:
        top = subprocess.run(["git", "-C", str(root), "rev-parse", "--show-prefix"],
                             capture_output=True, check=True, text=True)
        if top.stdout.strip() == "":
            listed = subprocess.run(
                ["git", "-C", str(root), "ls-files", "-z", "--"] +
                [f"{folder}/" for folder in folders],
                capture_output=True, check=True)
            paths = [p for p in listed.stdout.decode("utf-8").split("\0") if p]
            return sorted(p for p in paths if p.endswith(SUFFIXES) and (root / p).is_file())
    except (OSError, subprocess.CalledProcessError):
        pass
    paths = []
    for folder in folders:
        for path in (root / folder).rglob("*"):
            if path.suffix in SUFFIXES and path.is_file():
                paths.append(path.relative_to(root).as_posix())
    return sorted(paths)

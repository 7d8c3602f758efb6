# shellcheck shell=bash
# site_copy REPO WORK: copies what a server's own account (www-data) reads into WORK/site
# and prints that folder. The checkout may sit where only its owner can enter (a clone
# under /root, a home folder of mode 0700, as Debian makes them), and a page or script
# behind such a folder answers 403 or fails to load. The copy holds the scripts that
# prepare and start the servers (demo/, deploy/, dev/) and the tests' extra pages
# (tests/e2e/pages/), every folder 0755 and every file readable, and goes with WORK (the
# caller's folder of this run, itself 0755, removed when the test ends). Scripts run from
# the copy, so the pages a server links to are the copy's.
site_copy() {
  local repo=$1 site=$2/site part
  mkdir -p "$site/tests/e2e"
  for part in demo deploy dev tests/e2e/pages; do
    # A local demo run's data (demo/data*) is no part of the site.
    tar -C "$repo" --exclude='demo/data*' -cf - "$part" | tar -C "$site" -xf -
  done
  chmod -R a+rX "$site"
  chmod 755 "$site"
  printf '%s\n' "$site"
}

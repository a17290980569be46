#!/usr/bin/env bash
# Creates the demo database "corvan", owned by role "rav", with its schema and
# demo operator, in the cluster that the libpq environment (PGHOST, PGPORT,
# PGUSER as a superuser) points at. Does nothing when corvan already exists.
# The role's password comes from IZW_DEMO_DB_PASSWORD (default rav-demo).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
password=${IZW_DEMO_DB_PASSWORD:-rav-demo}
# Only errors and warnings reach the terminal.
export PGOPTIONS="${PGOPTIONS:+$PGOPTIONS }-c client_min_messages=warning"

as_superuser() {
  psql -X -q -v ON_ERROR_STOP=1 -d postgres "$@"
}

exists=$(as_superuser -At -c "select 1 from pg_database where datname = 'corvan'")
if [[ "$exists" == 1 ]]; then
  exit 0
fi

as_superuser -v pw="$password" >/dev/null <<'SQL'
select format('create role rav login password %L', :'pw')
where not exists (select from pg_roles where rolname = 'rav')
\gexec
select format('alter role rav login password %L', :'pw')
\gexec
create database corvan owner rav encoding 'UTF8' template template0;
SQL

# A half-built corvan would be skipped by the next run: drop it on failure.
if ! PGPASSWORD="$password" psql -X -q -v ON_ERROR_STOP=1 -1 -d corvan -U rav \
    -f "$here/schema.sql" -f "$here/demo_operator.sql" >/dev/null; then
  as_superuser -c "drop database corvan" >/dev/null || true
  echo "create_demo: could not fill database corvan" >&2
  exit 1
fi

-- The line's run records: one row per run of every station, the record whole in `record`.
-- Varnel makes what is missing when it first ships. An administrator may run this file instead
-- and give the stations' role only SELECT and INSERT on varnel_runs.
CREATE TABLE IF NOT EXISTS varnel_runs (
    id          uuid PRIMARY KEY,
    station     text NOT NULL,
    day         date NOT NULL,        -- the day the run started, at its station
    started_at  timestamptz NOT NULL,
    ended_at    timestamptz,
    operation   text NOT NULL,
    ending      text NOT NULL,        -- finished, failed, stopped or refused
    good        integer NOT NULL,     -- the record's totals
    failed      integer NOT NULL,
    job         text,                 -- the production job's name; null for a run of no job
    job_sha256  text,
    image       text,                 -- the device image's name
    box_serial  text,
    record      jsonb NOT NULL,
    shipped_at  timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS varnel_runs_day ON varnel_runs (day, started_at);
CREATE INDEX IF NOT EXISTS varnel_runs_station ON varnel_runs (station, day, started_at);
CREATE INDEX IF NOT EXISTS varnel_runs_job ON varnel_runs (job, day);

-- Chips per day, station and job, of the runs that program chips.
CREATE OR REPLACE VIEW varnel_yield_daily AS
SELECT day, station, job, sum(good)::bigint AS good, sum(failed)::bigint AS failed
FROM varnel_runs
WHERE operation IN ('Program', 'Auto')
GROUP BY day, station, job;

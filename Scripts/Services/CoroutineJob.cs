using System;
using System.Collections;
using System.Collections.Generic;
using NerraEngine;

namespace Vintar.Common
{
    // One coroutine run on an owner behaviour so that it can be stopped cleanly, telling when it started,
    // was stopped or ran out of steps. Events carry the job as sender and empty arguments.
    public partial class CoroutineJob
    {
        readonly IEnumerator routine;
        readonly MonoBehaviour owner;
        bool running;

        public event EventHandler Started;
        public event EventHandler Stopped;
        public event EventHandler Finished;

        public CoroutineJob(IEnumerator routine, MonoBehaviour owner)
        {
            this.routine = routine;
            this.owner = owner;
        }

        public bool IsRunning
        {
            get { return running; }
            set { running = value; }
        }

        public void Start()
        {
            running = true;
            Raise(Started);
            owner.StartCoroutine_Auto(Driver());
        }

        // The driver ends at its next step, without stepping the routine again.
        public void Stop()
        {
            running = false;
            Raise(Stopped);
        }

        void Raise(EventHandler handlers)
        {
            if (handlers != null)
                handlers(this, EventArgs.Empty);
        }
    }

    // A behaviour that runs coroutine jobs on itself and can stop all of them.
    public class CoroutineJobRunner : MonoBehaviour
    {
        List<CoroutineJob> jobs;

        public CoroutineJob Run(IEnumerator routine)
        {
            CoroutineJob job = new CoroutineJob(routine, this);
            if (jobs == null)
                jobs = new List<CoroutineJob>();
            jobs.Add(job);
            EventHandler leave = (sender, arguments) => jobs.Remove(job);
            job.Stopped += leave;
            job.Finished += leave;
            job.Start();
            return job;
        }

        // Stopping takes a job off the list, so a copy is walked.
        public void StopAll()
        {
            if (jobs == null)
                return;
            foreach (CoroutineJob job in jobs.ToArray())
                job.Stop();
        }
    }
}

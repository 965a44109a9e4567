using System;
using System.Collections;
using NerraEngine;

// The answer paths of the two receipt validators: the local one's delayed delivery on a temporary object,
// and the server one's response.

// The behaviour on the temporary object that waits out a delivery's delay.
public class ReceiptDelivery : MonoBehaviour
{
    public IEnumerator WaitThenDeliver(float delay, Action deliver)
    {
        yield return new WaitForSeconds(delay);
        if (deliver != null)
            deliver();
    }
}

public partial class LocalReceiptValidator
{
    // A new object carries the wait, so the answer comes whatever object asked; the object goes with it.
    void DeliverLater(ReceiptData receipt, string message, DownloadResult result, float delay)
    {
        GameObject holder = new GameObject(RunnerObjectName);
        ReceiptDelivery runner = holder.AddComponent<ReceiptDelivery>();
        DelayedReceiptDelivery delivery = new DelayedReceiptDelivery(receipt, message, result, runner, this);
        runner.StartCoroutine(runner.WaitThenDeliver(delay, delivery.Deliver));
    }
}

// The local validator's answer, held until its delay has passed.
public class DelayedReceiptDelivery
{
    public readonly ReceiptData receipt;
    public readonly string message;
    public readonly DownloadResult result;
    public readonly ReceiptDelivery runner;
    public readonly LocalReceiptValidator validator;

    public DelayedReceiptDelivery(ReceiptData receipt, string message, DownloadResult result, ReceiptDelivery runner,
        LocalReceiptValidator validator)
    {
        this.receipt = receipt;
        this.message = message;
        this.result = result;
        this.runner = runner;
        this.validator = validator;
    }

    // The temporary object is destroyed also when a handler raises.
    public void Deliver()
    {
        try
        {
            validator.Raise(receipt, message, result);
        }
        finally
        {
            if (runner != null)
                NerraEngine.Object.Destroy(runner.gameObject);
        }
    }
}

// The server validator's answer for one receipt.
public class ServerReceiptValidation
{
    public readonly ReceiptData receipt;
    public readonly ServerReceiptValidator validator;

    public ServerReceiptValidation(ReceiptData receipt, ServerReceiptValidator validator)
    {
        this.receipt = receipt;
        this.validator = validator;
    }

    public void OnResponse(string text, DownloadResult result)
    {
        validator.Raise(receipt, text, validator.Check(receipt, text, result));
    }
}
